#pragma once

// The numbers of the menu captions, toolbar tips and task-pane tabs that
// another language may replace. The English texts are the frame's own tables', so
// these numbers are not in the built-in text table; they extend its names.
namespace UiTextName {

// File
inline constexpr int MenuFile = 1100;
// New...
inline constexpr int MenuNew = 1101;
// Open...
inline constexpr int MenuOpen = 1102;
// Close
inline constexpr int MenuClose = 1103;
// Close All
inline constexpr int MenuCloseAll = 1104;
// Save
inline constexpr int MenuSave = 1105;
// Save As...
inline constexpr int MenuSaveAs = 1106;
// Save All
inline constexpr int MenuSaveAll = 1107;
// Document Properties
inline constexpr int MenuDocumentProperties = 1108;
// Page Setup...
inline constexpr int MenuPageSetup = 1109;
// Print Preview
inline constexpr int MenuPrintPreview = 1110;
// Print...
inline constexpr int MenuPrintPrint = 1111;
// Print
inline constexpr int MenuFilePrint = 1112;
// Exit
inline constexpr int MenuExit = 1113;
// Recently Used File
inline constexpr int MenuRecentlyUsedFile = 1115;
// Recently Used Folder
inline constexpr int MenuRecentlyUsedFolder = 1116;
// New File from Template...
inline constexpr int MenuNewFileFromTemplate = 1117;
// Web Browser
inline constexpr int MenuWebBrowser = 1119;
// Edit
inline constexpr int MenuEdit = 1120;
// Undo
inline constexpr int MenuUndo = 1121;
// Redo
inline constexpr int MenuRedo = 1122;
// Cut to Palette
inline constexpr int MenuCutToPalette = 1123;
// Copy Selection to Palette
inline constexpr int MenuCopySelectionToPalette = 1124;
// Copy XML Source on Clipboard
inline constexpr int MenuCopyXMLSourceOnClipboard = 1125;
// Copy XPath on Clipboard
inline constexpr int MenuCopyXPathOnClipboard = 1126;
// Clipboard
inline constexpr int MenuClipboard = 1127;
// Palette
inline constexpr int MenuEditPalette = 1128;
// Release Memory for Undo
inline constexpr int MenuReleaseMemoryForUndo = 1129;
// Palette
inline constexpr int MenuSelectTabOnTaskPanePalette = 1131;
// Search
inline constexpr int MenuSearch = 1132;
// Procedure
inline constexpr int MenuProcedure = 1133;
// Transform
inline constexpr int MenuTransform = 1134;
// Bookmark
inline constexpr int MenuBookmark = 1135;
// Script
inline constexpr int MenuScript = 1136;
// View
inline constexpr int MenuView = 1140;
// Tool bar
inline constexpr int MenuToolBar = 1141;
// Status bar
inline constexpr int MenuStatusBar = 1142;
// Task Pane
inline constexpr int MenuTaskPane = 1143;
// Select Tab on Task Pane
inline constexpr int MenuSelectTabOnTaskPane = 1144;
// Font Size of XML Document View and Web Browser
inline constexpr int MenuFontSizeOfXMLDocumentViewAndWebBrowser = 1145;
// Insert
inline constexpr int MenuInsert = 1150;
// Append
inline constexpr int MenuAppend = 1151;
// Append as Child
inline constexpr int MenuAppendAsChild = 1152;
// Element
inline constexpr int MenuElement = 1153;
// Add Attribute
inline constexpr int MenuAddAttribute = 1154;
// Text
inline constexpr int MenuText = 1155;
// Modify Node
inline constexpr int MenuModifyNode = 1156;
// Comment
inline constexpr int MenuComment = 1157;
// CData Section
inline constexpr int MenuCDataSection = 1158;
// Processing Instruction
inline constexpr int MenuProcessingInstruction = 1159;
// Tools
inline constexpr int MenuTools = 1160;
// Options...
inline constexpr int MenuOptions = 1161;
// Customize...
inline constexpr int MenuCustomize = 1162;
// Manage Programs on Menu...
inline constexpr int MenuManageProgramsOnMenu = 1164;
// Programs
inline constexpr int MenuPrograms = 1165;
// Window
inline constexpr int MenuWindow = 1180;
// New window
inline constexpr int MenuNewWindow = 1181;
// Cascade
inline constexpr int MenuCascade = 1182;
// Tile Horizontal
inline constexpr int MenuTileHorizontal = 1183;
// Tile Vertical
inline constexpr int MenuTileVertical = 1184;
// Arrange icons
inline constexpr int MenuArrangeIcons = 1185;
// Refresh Window
inline constexpr int MenuRefreshWindow = 1188;
// Help
inline constexpr int MenuHelp = 1200;
// Contents
inline constexpr int MenuContents = 1201;
// License Agreement
inline constexpr int MenuLicenseAgreement = 1202;
// About Quorix...
inline constexpr int MenuAboutQuorix = 1209;
// Insert Palette
inline constexpr int MenuInsertPalette = 1210;
// Append Palette
inline constexpr int MenuAppendPalette = 1211;
// Append Palette as Last Child
inline constexpr int MenuAppendPaletteAsLastChild = 1212;
// Set Web Link in XHTML format to Palette
inline constexpr int MenuSetWebLinkInXHTMLFormatToPalette = 1215;
// Copy One Node to Palette
inline constexpr int MenuCopyOneNodeToPalette = 1216;
// Copy All Attributes to Palette
inline constexpr int MenuCopyAllAttributesToPalette = 1217;
// Copy Children to Palette
inline constexpr int MenuCopyChildrenToPalette = 1218;
// Copy Node
inline constexpr int MenuCopyNode = 1220;
// to Next
inline constexpr int MenuCopyNodeToNext = 1221;
// to Last
inline constexpr int MenuCopyNodeToLast = 1222;
// to First
inline constexpr int MenuCopyNodeToFirst = 1223;
// Smallest
inline constexpr int MenuSmallest = 1240;
// Small
inline constexpr int MenuSmall = 1241;
// Middle
inline constexpr int MenuMiddle = 1242;
// Large
inline constexpr int MenuLarge = 1243;
// Largest
inline constexpr int MenuLargest = 1244;
// Copy File Path of Active Document on Clipboard
inline constexpr int MenuCopyFilePathOfActiveDocumentOnClipboard = 1250;
// Copy HTML CSS's RGB Color on Clipboard...
inline constexpr int MenuCopyHTMLCSSsRGBColorOnClipboard = 1251;
// Copy Date and Time on Clipboard...
inline constexpr int MenuCopyDateAndTimeOnClipboard = 1252;
// Copy XHTML on Clipboard...
inline constexpr int MenuCopyXHTMLOnClipboard = 1253;
// Copy XML Node Name (nodeName) on Clipboard
inline constexpr int MenuCopyXMLNodeNameNodeNameOnClipboard = 1254;
// Copy XML Node Value (nodeValue) on Clipboard
inline constexpr int MenuCopyXMLNodeValueNodeValueOnClipboard = 1255;
// Copy Absolute URI of a File...
inline constexpr int MenuCopyAbsoluteURIOfAFile = 1256;
// Copy Relative URI based on Active Document...
inline constexpr int MenuCopyRelativeURIBasedOnActiveDocument = 1257;
// Copy URI of the Active Document on Clipboard
inline constexpr int MenuCopyURIOfTheActiveDocumentOnClipboard = 1258;
// Move Node
inline constexpr int MenuMoveNode = 1260;
// to Parent's Previous
inline constexpr int MenuToParentsPrevious = 1261;
// to Parent's Next
inline constexpr int MenuToParentsNext = 1262;
// to Previous Element's First Child
inline constexpr int MenuToPreviousElementsFirstChild = 1263;
// to Previous Element's Last Child
inline constexpr int MenuToPreviousElementsLastChild = 1264;
// to Next Element's First Child
inline constexpr int MenuToNextElementsFirstChild = 1265;
// to Next Element's Last Child
inline constexpr int MenuToNextElementsLastChild = 1266;
// to First
inline constexpr int MenuMoveNodeToFirst = 1267;
// to Previous
inline constexpr int MenuToPrevious = 1268;
// to Next
inline constexpr int MenuMoveNodeToNext = 1269;
// to Last
inline constexpr int MenuMoveNodeToLast = 1270;
// to Parent's Previous Element's Last Child
inline constexpr int MenuToParentsPreviousElementsLastChild = 1271;
// to Parent's Next Element's First Child
inline constexpr int MenuToParentsNextElementsFirstChild = 1272;
// Scroll to Selection Node
inline constexpr int MenuScrollToSelectionNode = 1300;
// Delete Node
inline constexpr int MenuDeleteNode = 1301;
// Delete the Selection and Descendant
inline constexpr int MenuDeleteTheSelectionAndDescendant = 1302;
// Delete Only the Selection and Leave Children
inline constexpr int MenuDeleteOnlyTheSelectionAndLeaveChildren = 1303;
// Delete Until the First Sibling
inline constexpr int MenuDeleteUntilTheFirstSibling = 1304;
// Delete Until the Last Sibling
inline constexpr int MenuDeleteUntilTheLastSibling = 1305;
// Copy Title on Clipboard
inline constexpr int MenuCopyTitleOnClipboard = 1331;
// XML Declaration
inline constexpr int MenuXMLDeclaration = 1340;
// XHTML Filtering - Little
inline constexpr int MenuXHTMLFilteringLittle = 1362;
// XHTML Filtering - More
inline constexpr int MenuXHTMLFilteringMore = 1363;
// Open Web Browser
inline constexpr int MenuOpenWebBrowser = 1401;
// View html element in Web Browser
inline constexpr int MenuViewHtmlElementInWebBrowser = 1403;
// View selected Node as XHTML in Web Browser
inline constexpr int MenuViewSelectedNodeAsXHTMLInWebBrowser = 1404;
// View selected Element as XML in Web Browser
inline constexpr int MenuViewSelectedElementAsXMLInWebBrowser = 1405;
// Open URL of Selected Node's Value
inline constexpr int MenuOpenURLOfSelectedNodesValue = 1406;
// Convert to XHTML
inline constexpr int MenuConvertToXHTML = 1410;
// Filter
inline constexpr int MenuFilter = 6235;

// New Document
inline constexpr int ButtonNewDocument = 2001;
// Open Document
inline constexpr int ButtonOpenDocument = 2002;
// Save Document
inline constexpr int ButtonSaveDocument = 2003;
// Web Browser
inline constexpr int ButtonWebBrowser = 2040;
// Suppress Quorix's Script that will be started when Quorix's WWW Browser shows a page
inline constexpr int ButtonSuppressPageScript = 2041;
// Task Pane
inline constexpr int ButtonTaskPane = 2030;
// Cut to Palette
inline constexpr int ButtonCutToPalette = 2005;
// Copy to Palette
inline constexpr int ButtonCopyToPalette = 2006;
// Insert from Palette
inline constexpr int ButtonInsertFromPalette = 2007;
// Undo
inline constexpr int ButtonUndo = 2008;
// Redo
inline constexpr int ButtonRedo = 2009;
// Parent Node
inline constexpr int ButtonParentNode = 2015;
// Child Node
inline constexpr int ButtonChildNode = 2016;
// Attribute
inline constexpr int ButtonAttribute = 2019;
// Next Node
inline constexpr int ButtonNextNode = 2014;
// Previous Node
inline constexpr int ButtonPreviousNode = 2013;
// Last Node
inline constexpr int ButtonLastNode = 2017;
// First Node
inline constexpr int ButtonFirstNode = 2018;
// Show All Hidden Child Nodes
inline constexpr int ButtonShowAllHiddenChildNodes = 2020;
// Scroll to See Selection
inline constexpr int ButtonScrollToSeeSelection = 2021;
// Tile Windows Horizontally
inline constexpr int ButtonTileWindowsHorizontally = 2051;
// Tile Windows Vertically
inline constexpr int ButtonTileWindowsVertically = 2052;

// Palette (task pane tab)
inline constexpr int TabPalette = 2101;
// Search (task pane tab)
inline constexpr int TabSearch = 2102;
// Procedure (task pane tab)
inline constexpr int TabProcedure = 2103;
// Transform (task pane tab)
inline constexpr int TabTransform = 2104;
// Bookmark (task pane tab)
inline constexpr int TabBookmark = 2106;
// Script (task pane tab)
inline constexpr int TabScript = 2105;

} // namespace UiTextName
