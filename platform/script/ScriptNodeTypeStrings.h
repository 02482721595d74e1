#pragma once

// The names scripts see in `nodeTypeString` and may pass to `createNode`,
// indexed by DOM node type (1-12; 0 has none).
inline constexpr const char* kScriptNodeTypeStrings[] = {"",
                                                         "element",
                                                         "attribute",
                                                         "text",
                                                         "cdatasection",
                                                         "entityreference",
                                                         "entity",
                                                         "processinginstruction",
                                                         "comment",
                                                         "document",
                                                         "documenttype",
                                                         "documentfragment",
                                                         "notation"};
