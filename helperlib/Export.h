#pragma once

// Only the functions marked with this are visible outside libQuorixHelper.so.
#define QRX_HELPER_EXPORT extern "C" __attribute__((visibility("default")))
