/*
 * Finds the user-interface texts by number in the current language, with English as the fallback.
 * A lookup takes the language code from Language(), picks the table of that code, searches it by
 * number, and goes to the English table when the number isn't there. The chosen code is kept in
 * one shared string, which is filled from the system's locale on first use, set by SetLanguage(),
 * and emptied to have the system asked again. Lookup by a textual key and lookup with replacements
 * both go through LoadResText(), so they follow the same language choice and the same fallback.
 */
#include "core/ResourceStrings.h"

#include <QLocale>

#include <algorithm>
#include <iterator>

namespace {

// One numbered text. The number is the same in each language's table, which is what lets a lookup
// move from one table to another. Some texts are fragments with a blank at an end, such as 11290,
// " node(s) found."; the lookups return them untouched, so a translation has to carry its own
// spacing.
struct Entry
{
    // The search key. Find() does a binary search on it, so within a table the numbers must ascend
    // without repeats: an entry out of place can be missed, and of two entries with equal numbers
    // only the first would be returned.
    int number;
    const char16_t* text;
};

// Sorted by number.
// One text a line, as scripts/gen-ui-text-names.py reads them.
// clang-format off
constexpr Entry kEnglish[] = {
    {11, u"Quorix XML Editor"},
    {20, u"en"},
    {21, u"0"},
    {400, u"Error"},
    {402, u"OK"},
    {403, u"Cancel"},
    {404, u"Close"},
    {405, u"Finish"},
    {406, u"Yes"},
    {407, u"No"},
    {408, u"Apply"},
    {409, u"Clear"},
    {410, u"Delete"},
    {411, u"Remove"},
    {412, u"Remove All"},
    {413, u"Add"},
    {414, u"Duplicate"},
    {415, u"None"},
    {420, u"This software does not run on this version of your computer's OS."},
    {430, u"Microsoft Internet Explorer 5.5 or higher version is required."},
    {431, u"No web browser could be started to open the page."},
    {432, u"Microsoft Internet Explorer 5.5 or higher version is required to run this software. \"Visual Basic Script Support\", which is a part of Internet Explorer, must be installed also."},
    {440, u"No more than one window of this application can be opened at the same time."},
    {442, u"Out of space on hard disk drive."},
    {450, u"Error occured during start up."},
    {460, u"Creating files or folders is rejected by the system."},
    {601, u"&OK"},
    {602, u"&Cancel"},
    {603, u"&Yes"},
    {604, u"&No"},
    {605, u"&Apply"},
    {606, u"&Clear"},
    {607, u"&Close"},
    {610, u"&Delete"},
    {611, u"&Remove"},
    {621, u"&Next"},
    {701, u"Opening file failed."},
    {702, u"File doesn't exist."},
    {703, u"The folder does not exist:"},
    {704, u"The document could not be saved to a file for some reason.  If the file is used by another software, the document cannot be saved to a file."},
    {706, u"Saving to a file failed.  If the file is used by another software, the document can not be saved to a file."},
    {707, u"There is not enough free space on the disk to save the document."},
    {708, u"The file is read-only; it was not overwritten."},
    {710, u"Confirmation"},
    {720, u"Save changes?"},
    {721, u"Overwrite?"},
    {722, u"The file has been changed by another program since it was opened or saved. Overwrite it?"},
    {723, u"The file is read-only. Save the document under another name?"},
    {724, u"The document was not saved."},
    {725, u"The file is already opened.  Please close the opened document before overwriting to the file."},
    {726, u"The XML Document file has not been saved yet.  Do you want to have it saved before executing the program?"},
    {727, u"The program could not be started."},
    {731, u"All documents have been saved to files."},
    {741, u"The file cannot be read."},
    {742, u"This is a folder, not a file."},
    {743, u"This is not a regular file."},
    {744, u"The file is larger than 2 GB, more than can be loaded."},
    {745, u"The page that shows this document stopped twice and is no longer drawn. The document is kept: save it, then close it and open it again."},
    {800, u"File : "},
    {801, u"Line : "},
    {802, u"Column : "},
    {810, u"Parse error"},
    {811, u"The template file could not be read."},
    {812, u"Bad XML Document Type Declaration is found."},
    {821, u"Element is not allowed to insert or append at this position."},
    {822, u"Attribute node can be set only to element."},
    {823, u"Text node can be inserted or appended only below an element."},
    {824, u"CData Section node can be inserted or appended only below an element."},
    {825, u"Entity Reference is not allowed to insert or append at this position."},
    {828, u"Comment node can be inserted or appended only below an element."},
    {911, u"Please wait."},
    {920, u"Select a folder to be added to the folder list."},
    {930, u"Start Printing?"},
    {1841, u"Document Element Name is empty."},
    {1842, u"Public ID is empty."},
    {1843, u"System ID is empty."},
    {1844, u"Document Element Name is not a valid XML name."},
    {1845, u"Character Encoding is not a valid encoding name."},
    {1902, u"File Path : "},
    {1911, u"Line in the file or script element : "},
    {1914, u"Module "},
    {1915, u"Function "},
    {1916, u" is not loaded."},
    {1921, u"This document has been saved to a file."},
    {1922, u"This document is not saved to a file."},
    {1931, u"Remove All?"},
    {2102, u"Search"},
    {2201, u"Execute"},
    {3426, u"Please enter a whole number from %1 to %2."},
    {4971, u"Since the script file has been loaded already, the file is not read now."},
    {4972, u"Can't read script to the module with that name, because the module with that name exists."},
    {5211, u"Offline"},
    {5212, u"Online"},
    {6103, u"Whole XML Document"},
    {6105, u"Selected Node's Outer XML"},
    {6107, u"Selected Node's Inner XML"},
    {6141, u"Word wrapping characters must be greater than 7."},
    {6142, u"Namespace for BBCode must not be empty."},
    {6250, u"No Metadata Added"},
    {6251, u"Add Dublin Core Metadata as meta elements"},
    {6252, u"Add Dublin Core Metadata as RDF"},
    {6260, u"No Filtering"},
    {6261, u"Little Filtering"},
    {6262, u"More Filtering"},
    {6270, u"No Filtering."},
    {6271, u"Filter out script/font/object/embed/iframe elements and excessive br elements.  Remove all event attributes.  Replace table element with div element if the table element has only one column."},
    {6272, u"Filter out comments, elements related to form, script/object/embed/iframe elements, and most of presentational information.  Remove all event attributes.  Replace table element with div element if the table element has only one column.  Remove elements that has no child nodes except for br and other elements."},
    {7102, u"About Quorix"},
    {9001, u"About Quorix"},
    {9010, u"Quorix is made by Talvesk. It edits XML documents as node trees, and every change can be undone."},
    {9300, u"Open Support WWW Page"},
    {9310, u"https://talvesk.example/quorix/support/"},
    {10101, u"No node is selected."},
    {10102, u"Please select a node first."},
    {10103, u"Duplicate attribute name or undefined namespace found."},
    {10104, u"Improper attribute name."},
    {10105, u"Name contains some forbidden characters."},
    {10106, u"Text contains some forbidden characters."},
    {10107, u"No next node"},
    {10108, u"No previous node"},
    {10109, u"No parent node"},
    {10110, u"No child node"},
    {10111, u"No attribute node"},
    {10112, u"No first node"},
    {10113, u"No last node"},
    {10114, u"No node found"},
    {10120, u"Can't Undo"},
    {10121, u"Can't Redo"},
    {10130, u"Since there are no items in the list, no operation has been performed."},
    {10131, u"Since no item in the list is selected, no operation has been performed."},
    {10141, u"Length of XML source exceeds limitation.  Select element with less data."},
    {10142, u"Please select an element."},
    {10143, u"The document element can only be replaced by exactly one element."},
    {10148, u"The value is too long to edit in the view (more than 1,000,000 characters).  It was left as it is."},
    {10150, u"Only http, https and file addresses can be opened in the web browser."},
    {10151, u"The document has no file path yet.  Save it first."},
    {11002, u"Search Result"},
    {11003, u"Document"},
    {11011, u"Element"},
    {11012, u"Attribute"},
    {11013, u"Text"},
    {11031, u"Elements"},
    {11032, u"Attributes"},
    {11033, u"Texts"},
    {11051, u"Insert"},
    {11052, u"Append"},
    {11053, u"Append as Child"},
    {11054, u"Name"},
    {11055, u"Value"},
    {11056, u"Text:"},
    {11057, u"Children"},
    {11060, u"XPath"},
    {11061, u"XSLT"},
    {11062, u"Transform"},
    {11101, u"Search Palette:"},
    {11102, u"Enter Keywords:"},
    {11105, u"Remove the selected item from the Palette completely"},
    {11106, u"Remove all items in the list from the Palette completely"},
    {11107, u"Import or Export:"},
    {11108, u"Import"},
    {11109, u"Import palettes from file and merge"},
    {11110, u"Export"},
    {11111, u"Export all items in the \"Search Result\" list to file"},
    {11120, u"Copy to Palette:"},
    {11121, u"Node Tree"},
    {11122, u"Copy the selected node with its children to the Palette"},
    {11123, u"One Node"},
    {11124, u"Copy the selected node without its children to the Palette"},
    {11125, u"Copy the selected element's attributes to the Palette"},
    {11126, u"Copy Children to the Palette"},
    {11130, u"Current Nodes:"},
    {11131, u"Name: "},
    {11132, u"Change Name"},
    {11133, u"Duplicate Palette"},
    {11134, u"Create a new item with this name"},
    {11135, u"Keywords:"},
    {11136, u"Change Keywords"},
    {11137, u"Edit Document:"},
    {11138, u"Content:"},
    {11139, u"The file is not a palette file: its root element is not \"palette\". Nothing was imported."},
    {11201, u"Search Query Collection:"},
    {11202, u"Add New Query to Query Collection:"},
    {11203, u"Queries Found (Choose one from this list):"},
    {11204, u"Remove the selected item from the Query Collection"},
    {11210, u"Current Query Setting:"},
    {11211, u"Create a new Query with this name"},
    {11220, u"Query Location:"},
    {11221, u"Current Document"},
    {11222, u"Selected Node"},
    {11223, u"All Opened Documents"},
    {11224, u"Documents in Folders"},
    {11230, u"Add more folder"},
    {11231, u"Remove the selected folder"},
    {11232, u"File Extension:"},
    {11240, u"Query Pattern:"},
    {11241, u"Search Method:"},
    {11242, u"Simple"},
    {11243, u"XPath"},
    {11250, u"Pattern:"},
    {11252, u"Node Type:"},
    {11253, u"Text / CData / Comment"},
    {11260, u"Pattern's Type:"},
    {11261, u"Text"},
    {11262, u"Word"},
    {11263, u"Regular Expression"},
    {11264, u"Ignore Case"},
    {11265, u"Attribute Name:"},
    {11266, u"Attribute Value:"},
    {11267, u"Clear this check box not to allow \"^\" or \"$\" match each line end character"},
    {11270, u"Operation on Query Result:"},
    {11271, u"Show Found Nodes"},
    {11272, u"Perform Procedure:"},
    {11273, u"Set Current Procedure"},
    {11274, u"Use current procedure in this Query setting"},
    {11275, u"Submit Query"},
    {11280, u"Nodes:"},
    {11281, u"Navigation"},
    {11282, u"First"},
    {11283, u"Previous"},
    {11284, u"Next"},
    {11285, u"Last"},
    {11290, u" node(s) found."},
    {11291, u" Showing first "},
    {11292, u" nodes."},
    {11293, u"A search is running already."},
    {11294, u"A search is running; wait until it has finished."},
    {11295, u"The search was cancelled after %1 hit(s)."},
    {11301, u"Search Procedures Collection:"},
    {11302, u"Add New Procedure"},
    {11303, u"Search Result (The selected item becomes Current Procedure):"},
    {11304, u"Remove the selected item from the Procedures Collection"},
    {11310, u"Current Procedure:"},
    {11311, u"Create a new procedure with this name"},
    {11312, u"Execute This Procedure on Selected Node:"},
    {11320, u"Series of Operations:"},
    {11321, u"Move to Top"},
    {11322, u"Move Up"},
    {11323, u"Move Down"},
    {11324, u"Move to Last"},
    {11330, u"Choose from Available Operations:"},
    {11331, u"Add New"},
    {11332, u"Insert New"},
    {11340, u"Selected Operation:"},
    {11341, u"Select Node:"},
    {11342, u"Itself"},
    {11343, u"XPath"},
    {11344, u"Apply to:"},
    {11345, u"Relative Location where the Node is Added:"},
    {11411, u"Remove Node:"},
    {11412, u"Remove Children Also"},
    {11420, u"Destination Node:"},
    {11421, u"Remove Source Node"},
    {11422, u"Copy Children Also"},
    {11430, u"Add Element:"},
    {11431, u"Element Name: "},
    {11432, u"Optional Namespace: "},
    {11433, u"Optional Attribute Name (other than xmlns): "},
    {11440, u"Set Attribute:"},
    {11450, u"Add Text:"},
    {11451, u"Self Text"},
    {11460, u"Substitute Text:"},
    {11461, u"Replace with:"},
    {11470, u"Replace by Regular Expression:"},
    {11471, u"Pattern Match Applies to This Node:"},
    {11472, u"The Node's: "},
    {11473, u"Global"},
    {11480, u"Case:"},
    {11481, u"Lower"},
    {11482, u"Upper"},
    {11483, u"Capital"},
    {11484, u"Lower First"},
    {11485, u"Upper First"},
    {11490, u"Type:"},
    {11491, u"Remove Leading and Trailing Spaces"},
    {11492, u"Remove Excessive Spaces"},
    {11493, u"Remove All Spaces"},
    {11494, u"Normalize Japanese Letters"},
    {11501, u"If the node above is found, discard following operations."},
    {11601, u"Search Bookmarks Collection:"},
    {11602, u"Remove the selected item from the Bookmarks completely"},
    {11603, u"Remove all items in the list from the Bookmarks completely"},
    {11610, u"Add Bookmark:"},
    {11611, u"Add Selected Node"},
    {11612, u"Add the selected node to the Bookmarks"},
    {11613, u"Add Selected Element with id"},
    {11614, u"Add the selected element with id attribute to the Bookmarks"},
    {11615, u"Add Search Result"},
    {11616, u"Add the search result to the Bookmarks"},
    {11620, u"Current Bookmark:"},
    {11630, u"The document has no file yet. Save it before adding a bookmark to it."},
    {11631, u"The bookmark names no document file."},
    {11632, u"The file could not be opened: "},
    {11702, u"No Document"},
    {11710, u"Transform Document"},
    {11711, u"Create new document by transforming the whole current document"},
    {11712, u"Transform from Selection to Palette"},
    {11713, u"Create new nodes by transforming the currently selected node, and set the result to Palette"},
    {11714, u"Transform Document to Web Browser"},
    {11715, u"Transform the whole current document and show the result in Web Browser"},
    {11716, u"The transform was cancelled."},
    {11717, u"The open was cancelled."},
    {11718, u"%1 MB of %2 MB parsed"},
    {11719, u"%1 MB of %2 MB read"},
    {11720, u"Sort Elements:"},
    {11721, u"Absolute XPath of Elements to be Sorted:"},
    {11722, u"XPath relative to each element, whose values are compared to detemine Sorting Order:"},
    {11723, u"Sorting Comparison Method:"},
    {11724, u"Text"},
    {11725, u"Number"},
    {11730, u"Sort Order:"},
    {11731, u"Ascending"},
    {11732, u"Descending"},
    {11740, u"Execute Sort"},
    {11741, u"Sort"},
    {11742, u"%1 MB of %2 MB checked"},
    {11743, u"Copying the file with the DTD's location..."},
    {11744, u"Replacing entity references: %1%"},
    {11745, u"This file is still being opened."},
    {11790, u"The text in the open edit form was not accepted."},
    {11791, u"The node being edited was removed elsewhere; its edit form was closed."},
    {11810, u"A save of this file was interrupted: the file may not hold a whole text."},
    {11811, u"The whole text that was being saved is kept in"},
    {11812, u"The text the file had before that save is kept in"},
    {11813, u"Put that whole text back into the file? No opens the file as it is and keeps the copies."},
    {11830, u"When the editor last ended, unsaved changes were kept as copies in this folder:"},
    {11831, u"Open them now?"},
    {11832, u"and %1 more"},
    {12001, u"Since the source's some HTML tags nest improperly, result of conversion may be corrupted."},
    {12101, u"No script has matched current HTML document."},
    {13101, u"Remove Node"},
    {13102, u"Copy Node"},
    {13103, u"Add Element"},
    {13104, u"Set Attribute"},
    {13105, u"Add Text"},
    {13106, u"Substitute"},
    {13107, u"Replace by Regular Expression"},
    {13108, u"Case"},
    {13109, u"Text Filter"},
    {13110, u"Break and Continue Next"},
};

// A partial table: whatever is not listed here is shown in English, one text at a time. 7102, for
// instance, is absent, so a German user gets the English entry for it. An entry that is present
// counts as found even if its text is English, as with 430 to 440, and then the fallback plays no
// part. Numbers used here should also be in kEnglish, or the other languages would have no text
// for them.
constexpr Entry kGerman[] = {
    {20, u"de"},
    {21, u"0"},
    {420, u"Diese Software funktioniert nicht auf Ihrem Computer."},
    {430, u"Microsoft Internet Explorer 5.5 or higher version is required."},
    {431, u"No web browser could be started to open the page."},
    {432, u"Microsoft Internet Explorer 5.5 or higher version is required to run this software. \"Visual Basic Script Support\", which is a part of Internet Explorer, must be installed also."},
    {440, u"No more than one window of this application can be opened at the same time."},
    {442, u"Die Scheibe ist voll."},
    {450, u"Es gab ein Problem im Anfang."},
    {703, u"Der Ordner existiert nicht:"},
    {707, u"Auf dem Datenträger ist nicht genug Platz, um das Dokument zu speichern."},
    {708, u"Die Datei ist schreibgeschützt; sie wurde nicht überschrieben."},
    {722, u"Die Datei wurde seit dem Öffnen oder Speichern von einem anderen Programm geändert. Überschreiben?"},
    {723, u"Die Datei ist schreibgeschützt. Das Dokument unter einem anderen Namen speichern?"},
    {724, u"Das Dokument wurde nicht gespeichert."},
    {741, u"Die Datei kann nicht gelesen werden."},
    {742, u"Dies ist ein Ordner, keine Datei."},
    {743, u"Dies ist keine gewöhnliche Datei."},
    {744, u"Die Datei ist größer als 2 GB, mehr als geladen werden kann."},
    {745, u"Die Seite, die dieses Dokument zeigt, ist zweimal abgebrochen und wird nicht mehr gezeichnet. Das Dokument bleibt erhalten: Speichern Sie es, schließen Sie es und öffnen Sie es erneut."},
    {9001, u"About Quorix"},
    {10148, u"Der Wert ist zu lang, um ihn in der Ansicht zu bearbeiten (mehr als 1.000.000 Zeichen). Er bleibt unverändert."},
    {11139, u"Die Datei ist keine Palettendatei: ihr Wurzelelement ist nicht \"palette\". Nichts wurde importiert."},
    {11293, u"Eine Suche läuft bereits."},
    {11294, u"Eine Suche läuft; bitte warten Sie, bis sie beendet ist."},
    {11295, u"Die Suche wurde nach %1 Treffer(n) abgebrochen."},
    {11630, u"Das Dokument hat noch keine Datei. Speichern Sie es, bevor Sie ein Lesezeichen hinzufügen."},
    {11631, u"Das Lesezeichen nennt keine Dokumentdatei."},
    {11632, u"Die Datei konnte nicht geöffnet werden: "},
    {11716, u"Die Transformation wurde abgebrochen."},
    {11717, u"Das Öffnen wurde abgebrochen."},
    {11718, u"%1 MB von %2 MB verarbeitet"},
    {11719, u"%1 MB von %2 MB gelesen"},
    {11742, u"%1 MB von %2 MB geprüft"},
    {11743, u"Die Datei wird mit dem Ort der DTD kopiert..."},
    {11744, u"Entitätsverweise werden ersetzt: %1 %"},
    {11745, u"Diese Datei wird gerade noch geöffnet."},
    {11790, u"Der Text im offenen Bearbeitungsformular wurde nicht angenommen."},
    {11791, u"Der bearbeitete Knoten wurde anderswo entfernt; sein Bearbeitungsformular wurde geschlossen."},
    {11810, u"Das Speichern dieser Datei wurde unterbrochen: Die Datei enthält womöglich keinen vollständigen Text."},
    {11811, u"Der vollständige Text, der gespeichert werden sollte, liegt in"},
    {11812, u"Der Text, den die Datei vor diesem Speichern hatte, liegt in"},
    {11813, u"Diesen vollständigen Text zurück in die Datei schreiben? Nein öffnet die Datei, wie sie ist, und behält die Kopien."},
    {11830, u"Als der Editor zuletzt beendet wurde, wurden ungespeicherte Änderungen als Kopien in diesem Ordner aufbewahrt:"},
    {11831, u"Jetzt öffnen?"},
    {11832, u"und %1 weitere"},
};

// Translations may put the placeholders in another order than English does. Entry 11718 has %2
// before %1: with 3 for %1 and 10 for %2, English reads "3 MB of 10 MB parsed" while this text
// names the 10 first. That works because placeholders are replaced by their name and not by
// position, so keep the same marks when changing a text. Entry 432 is three adjacent literals that
// the language joins into one text with line breaks inside it.
constexpr Entry kJapanese[] = {
    {20, u"ja"},
    {21, u"1"},
    {420, u"このソフトウェアは、このコンピュータの OS のこのバージョンでは動作しません。"},
    {430, u"マイクロソフト インターネット エクスプローラ 5.5 または それ以上のバージョンが、必要です。"},
    {431, u"ページを開く Web ブラウザーを起動できませんでした。"},
    {432, u"このソフトウェアには、Microsoft Internet Explorer 5.5 またはそれ以上のバージョンがインストールされていることが必要です。\r\n"
          u"さらに「Visual Basic スクリプト サポート」も Internet Explorer と一緒にインストールされている必要があります。\r\n"
          u"「Visual Basic スクリプト サポート」は、Internet Explorer をインストールするときのオプションの設定によっては、インストールされませんので、ご確認ください。\r\n"},
    {440, u"このソフトウェアを、同時に複数個、起動することはできません。"},
    {442, u"ハードディスクの空き容量が足りません。"},
    {450, u"起動中にエラーが起きました。"},
    {703, u"フォルダーが存在しません:"},
    {707, u"ディスクの空き容量が足りないため、ドキュメントを保存できません。"},
    {708, u"ファイルは読み取り専用のため、上書きしませんでした。"},
    {722, u"このファイルは、開いた後または保存した後に、別のプログラムによって変更されています。上書きしますか?"},
    {723, u"ファイルは読み取り専用です。ドキュメントを別の名前で保存しますか?"},
    {724, u"ドキュメントは保存されませんでした。"},
    {741, u"ファイルを読み込めません。"},
    {742, u"これはファイルではなく、フォルダーです。"},
    {743, u"これは通常のファイルではありません。"},
    {744, u"ファイルが 2 GB を超えているため、読み込めません。"},
    {745, u"このドキュメントを表示するページが 2 回停止したため、表示を中止しました。ドキュメントは保持されています。保存してから閉じ、もう一度開いてください。"},
    {7102, u"Quorix に関する情報"},
    {9001, u"Quorix に関する情報"},
    {10148, u"値が長すぎるため、ビューでは編集できません (1,000,000 文字を超えています)。値はそのままです。"},
    {11139, u"このファイルはパレット ファイルではありません。ルート要素が \"palette\" ではありません。何もインポートされませんでした。"},
    {11293, u"検索はすでに実行中です。"},
    {11294, u"検索の実行中です。終了するまでお待ちください。"},
    {11295, u"検索は %1 件見つかった時点で取り消されました。"},
    {11630, u"このドキュメントにはまだファイルがありません。ブックマークを追加する前に保存してください。"},
    {11631, u"このブックマークにはドキュメント ファイルが指定されていません。"},
    {11632, u"ファイルを開けませんでした: "},
    {11716, u"変換は取り消されました。"},
    {11717, u"ファイルを開く操作は取り消されました。"},
    {11718, u"%2 MB 中 %1 MB 解析済み"},
    {11719, u"%2 MB 中 %1 MB 読み込み済み"},
    {11742, u"%2 MB 中 %1 MB 確認済み"},
    {11743, u"DTD の場所を指定してファイルをコピーしています..."},
    {11744, u"実体参照を置換しています: %1%"},
    {11745, u"このファイルはまだ開いている途中です。"},
    {11790, u"開いている編集フォームのテキストは受け付けられませんでした。"},
    {11791, u"編集中のノードが別の場所で削除されたため、編集フォームを閉じました。"},
    {11810, u"このファイルの保存が中断されました。ファイルの内容が完全でない可能性があります。"},
    {11811, u"保存しようとしていた完全なテキストの保存先:"},
    {11812, u"保存前のファイルのテキストの保存先:"},
    {11813, u"その完全なテキストをファイルに戻しますか? [いいえ] を選ぶと、ファイルをそのまま開き、コピーは残します。"},
    {11830, u"前回エディターが終了したとき、保存されていない変更がこのフォルダーにコピーとして保存されました:"},
    {11831, u"今すぐ開きますか?"},
    {11832, u"ほか %1 件"},
};

// Follows the same rules as the other translations: ascending numbers, and English for what is
// left out. In 11744 the percent sign after %1 is part of the text and not of the placeholder:
// replacing "%1" with "40" gives "40 %" here and "40%" in English.
constexpr Entry kSpanish[] = {
    {20, u"es"},
    {21, u"0"},
    {420, u"Este software no funciona en esta versión del OS de su computadora."},
    {430, u"Se requiere Microsoft Internet Explorer 5.5 o más reciente."},
    {431, u"No se pudo iniciar un navegador web para abrir la página."},
    {432, u"Microsoft Internet Explorer 5.5 or higher version is required to run this software. \"Visual Basic Script Support\", which is a part of Internet Explorer, must be installed also."},
    {440, u"No more than one window of this application can be opened at the same time."},
    {442, u"El disco no tiene espacio libre."},
    {450, u"El error ocurrio."},
    {703, u"La carpeta no existe:"},
    {707, u"No hay espacio libre suficiente en el disco para guardar el documento."},
    {708, u"El archivo es de solo lectura; no se ha sobrescrito."},
    {722, u"Otro programa ha modificado el archivo desde que se abrió o guardó. ¿Sobrescribirlo?"},
    {723, u"El archivo es de solo lectura. ¿Guardar el documento con otro nombre?"},
    {724, u"El documento no se ha guardado."},
    {741, u"No se puede leer el archivo."},
    {742, u"Esto es una carpeta, no un archivo."},
    {743, u"Esto no es un archivo normal."},
    {744, u"El archivo supera los 2 GB, más de lo que se puede cargar."},
    {745, u"La página que muestra este documento se detuvo dos veces y ya no se dibuja. El documento se conserva: guárdelo, ciérrelo y vuelva a abrirlo."},
    {7102, u"Sobre Quorix"},
    {9001, u"Sobre Quorix"},
    {10148, u"El valor es demasiado largo para editarlo en la vista (más de 1.000.000 caracteres). Se ha dejado como estaba."},
    {11139, u"El archivo no es un archivo de paleta: su elemento raíz no es \"palette\". No se importó nada."},
    {11293, u"Ya hay una búsqueda en curso."},
    {11294, u"Hay una búsqueda en curso; espere a que termine."},
    {11295, u"La búsqueda se canceló tras %1 resultado(s)."},
    {11630, u"El documento aún no tiene archivo. Guárdelo antes de añadirle un marcador."},
    {11631, u"El marcador no indica ningún archivo de documento."},
    {11632, u"No se pudo abrir el archivo: "},
    {11716, u"La transformación se canceló."},
    {11717, u"La apertura se canceló."},
    {11718, u"%1 MB de %2 MB analizados"},
    {11719, u"%1 MB de %2 MB leídos"},
    {11742, u"%1 MB de %2 MB comprobados"},
    {11743, u"Copiando el archivo con la ubicación de la DTD..."},
    {11744, u"Reemplazando referencias de entidad: %1 %"},
    {11745, u"Este archivo todavía se está abriendo."},
    {11790, u"El texto del formulario de edición abierto no se aceptó."},
    {11791, u"El nodo que se editaba se eliminó en otro lugar; su formulario de edición se cerró."},
    {11810, u"Se interrumpió el guardado de este archivo: puede que el archivo no contenga un texto completo."},
    {11811, u"El texto completo que se estaba guardando se conserva en"},
    {11812, u"El texto que tenía el archivo antes de ese guardado se conserva en"},
    {11813, u"¿Devolver ese texto completo al archivo? No abre el archivo tal como está y conserva las copias."},
    {11830, u"Cuando el editor se cerró por última vez, los cambios sin guardar se conservaron como copias en esta carpeta:"},
    {11831, u"¿Abrirlas ahora?"},
    {11832, u"y %1 más"},
};

// Goes from 21 straight to 703, so the start-up messages 420 to 450 come from the English table.
// Looking up 420 here stops at 703, sees that the number differs, and reports a miss.
constexpr Entry kKorean[] = {
    {20, u"ko"},
    {21, u"0"},
    {703, u"폴더가 없습니다:"},
    {707, u"디스크 공간이 부족하여 문서를 저장할 수 없습니다."},
    {708, u"파일이 읽기 전용이므로 덮어쓰지 않았습니다."},
    {722, u"파일을 열거나 저장한 뒤에 다른 프로그램이 파일을 변경했습니다. 덮어쓰시겠습니까?"},
    {723, u"파일이 읽기 전용입니다. 문서를 다른 이름으로 저장하시겠습니까?"},
    {724, u"문서를 저장하지 않았습니다."},
    {741, u"파일을 읽을 수 없습니다."},
    {742, u"파일이 아니라 폴더입니다."},
    {743, u"일반 파일이 아닙니다."},
    {744, u"파일이 2 GB보다 커서 불러올 수 없습니다."},
    {745, u"이 문서를 보여 주는 페이지가 두 번 멈추어 더 이상 그리지 않습니다. 문서는 그대로 있습니다. 저장한 다음 닫고 다시 여십시오."},
    {10148, u"값이 너무 길어 보기에서 편집할 수 없습니다(1,000,000자 초과). 값은 그대로 유지됩니다."},
    {11139, u"이 파일은 팔레트 파일이 아닙니다. 루트 요소가 \"palette\"가 아닙니다. 아무것도 가져오지 않았습니다."},
    {11293, u"이미 검색이 실행 중입니다."},
    {11294, u"검색이 실행 중입니다. 끝날 때까지 기다려 주십시오."},
    {11295, u"검색이 %1개를 찾은 후 취소되었습니다."},
    {11630, u"문서에 아직 파일이 없습니다. 책갈피를 추가하기 전에 저장하십시오."},
    {11631, u"책갈피에 문서 파일이 지정되어 있지 않습니다."},
    {11632, u"파일을 열 수 없습니다: "},
    {11716, u"변환이 취소되었습니다."},
    {11717, u"열기가 취소되었습니다."},
    {11718, u"%2 MB 중 %1 MB 분석함"},
    {11719, u"%2 MB 중 %1 MB 읽음"},
    {11742, u"%2 MB 중 %1 MB 확인함"},
    {11743, u"DTD 위치를 넣어 파일을 복사하는 중..."},
    {11744, u"엔터티 참조를 바꾸는 중: %1%"},
    {11745, u"이 파일은 아직 여는 중입니다."},
    {11790, u"열려 있는 편집 양식의 텍스트가 받아들여지지 않았습니다."},
    {11791, u"편집 중인 노드가 다른 곳에서 제거되어 편집 양식을 닫았습니다."},
    {11810, u"이 파일의 저장이 중단되었습니다. 파일에 온전한 텍스트가 없을 수 있습니다."},
    {11811, u"저장하던 온전한 텍스트가 보관된 곳:"},
    {11812, u"그 저장 전에 파일에 있던 텍스트가 보관된 곳:"},
    {11813, u"그 온전한 텍스트를 파일에 되돌리시겠습니까? 아니요를 누르면 파일을 그대로 열고 사본은 남겨 둡니다."},
    {11830, u"편집기가 마지막으로 종료될 때 저장하지 않은 변경 내용을 이 폴더에 사본으로 보관했습니다:"},
    {11831, u"지금 여시겠습니까?"},
    {11832, u"외 %1개"},
};

// Serves every Chinese locale, since LanguageForLocale() looks at the language alone and not at
// the script or the territory. Like the Korean table it has nothing between 21 and 703.
constexpr Entry kChinese[] = {
    {20, u"zh"},
    {21, u"0"},
    {703, u"文件夹不存在:"},
    {707, u"磁盘空间不足，无法保存文档。"},
    {708, u"文件为只读，未被覆盖。"},
    {722, u"自打开或保存以来，该文件已被其他程序修改。要覆盖它吗?"},
    {723, u"文件为只读。要用其他名称保存文档吗?"},
    {724, u"文档未保存。"},
    {741, u"无法读取该文件。"},
    {742, u"这是文件夹，不是文件。"},
    {743, u"这不是普通文件。"},
    {744, u"文件大于 2 GB，无法加载。"},
    {745, u"显示此文档的页面已两次停止，不再绘制。文档仍然保留：请保存，然后关闭并重新打开。"},
    {10148, u"该值太长，无法在视图中编辑(超过 1,000,000 个字符)。它保持不变。"},
    {11139, u"该文件不是调色板文件：其根元素不是 \"palette\"。未导入任何内容。"},
    {11293, u"已有搜索正在运行。"},
    {11294, u"搜索正在运行；请等待其完成。"},
    {11295, u"搜索在找到 %1 个结果后已取消。"},
    {11630, u"该文档还没有文件。添加书签之前请先保存。"},
    {11631, u"该书签未指定文档文件。"},
    {11632, u"无法打开文件："},
    {11716, u"转换已取消。"},
    {11717, u"打开已取消。"},
    {11718, u"已解析 %1 MB，共 %2 MB"},
    {11719, u"已读取 %1 MB，共 %2 MB"},
    {11742, u"已检查 %1 MB，共 %2 MB"},
    {11743, u"正在复制文件并写入 DTD 的位置..."},
    {11744, u"正在替换实体引用：%1%"},
    {11745, u"此文件仍在打开中。"},
    {11790, u"打开的编辑表单中的文本未被接受。"},
    {11791, u"正在编辑的节点已在别处被删除，其编辑表单已关闭。"},
    {11810, u"此文件的保存被中断：文件可能不是完整的文本。"},
    {11811, u"正在保存的完整文本保存在"},
    {11812, u"保存之前文件的文本保存在"},
    {11813, u"要把该完整文本放回文件吗？选择“否”则按原样打开文件并保留副本。"},
    {11830, u"编辑器上次结束时，未保存的更改已作为副本保存在此文件夹中："},
    {11831, u"现在打开它们吗？"},
    {11832, u"还有 %1 个"},
};

// Ties a language code to its texts. The pointers refer to the constant arrays above, which live
// as long as the program, so a Table owns nothing and may be copied or pointed to freely.
struct Table
{
    // Compared exactly, including case, so it has to be spelled just as LanguageForLocale()
    // returns it. It is read as Latin-1, which the plain ASCII codes fit.
    const char* code;
    // First entry of the array, where the binary search starts.
    const Entry* begin;
    // One past the last entry, so it must not be dereferenced. A search for a number greater than
    // all those in the table ends here.
    const Entry* end;
};

// English must stay first, because LoadResText() falls back to kTables[0] by position and not by
// code. To add a language, write a sorted array, give it a row here, and add a case to
// LanguageForLocale(). With the row but without the case, the language can still be chosen through
// SetLanguage(), but it is not picked from the system's locale.
const Table kTables[] = {
    {"en", std::begin(kEnglish), std::end(kEnglish)},
    {"de", std::begin(kGerman), std::end(kGerman)},
    {"ja", std::begin(kJapanese), std::end(kJapanese)},
    {"es", std::begin(kSpanish), std::end(kSpanish)},
    {"ko", std::begin(kKorean), std::end(kKorean)},
    {"zh", std::begin(kChinese), std::end(kChinese)},
};
// clang-format on

const Table* FindTable(const QString& code)
{
    // A straight walk is enough for six rows. The loop variable is a reference because its address
    // is returned: it has to point into kTables, which outlives the call, and not to a copy that
    // ends with the loop pass.
    for (const Table& t : kTables) {
        // A whole, case-sensitive match: "de" finds the German table, while "DE" and "de_DE" find
        // none. Locale names therefore have to go through LanguageForLocale() first.
        if (code == QLatin1String(t.code))
            return &t;
    }
    // Null means that the code has no table. SetLanguage() uses this to turn unknown codes into
    // English, and LoadResText() to skip the first search.
    return nullptr;
}

// Looks up one number in one table and gives null on a miss. It does not fall back itself;
// LoadResText() does that, so that the two steps stay separate.
const Entry* Find(const Table& t, int number)
{
    // Gives the first entry whose number is not below the one wanted, which is the match itself or
    // the place where it would stand. In the German table 703 stops at its own entry, while 7102
    // passes 745 and stops at 9001.
    const Entry* e = std::lower_bound(t.begin, t.end, number, [](const Entry& a, int n) { return a.number < n; });
    // Both tests are needed, in this order. The first keeps the end pointer from being read when
    // the number is above the whole table, and the second rejects a neighbour, such as the 9001
    // reached for 7102.
    return e != t.end && e->number == number ? e : nullptr;
}

// Shared by all the functions below. It holds either nothing or a code that has a row in kTables:
// SetLanguage() checks its argument, and LanguageForLocale() returns codes from that list alone.
// Language() fills it when it is empty, so even a plain text lookup can write to it.
QString g_language; // empty until chosen

} // namespace

// Reduces a locale name to one of the table codes. It neither reads nor changes the chosen
// language, so it can be called for any name without side effects. The result is never empty,
// which Language() depends on to tell a chosen language from one not yet chosen.
QString ResourceStrings::LanguageForLocale(const QString& localeName)
{
    // QLocale does the parsing, so "de", "de_AT" and "de-CH" all come out as German. A name it
    // cannot make sense of becomes the C locale, which ends in the default case below.
    const QLocale loc(localeName);
    switch (loc.language()) {
    // Each code returned from here on must equal a code in kTables. A code without a table would
    // not fail visibly: LoadResText() would find no table for it and show English throughout.
    case QLocale::German:
        return QStringLiteral("de");
    case QLocale::Japanese:
        return QStringLiteral("ja");
    case QLocale::Spanish:
        return QStringLiteral("es");
    case QLocale::Korean:
        return QStringLiteral("ko");
    // "zh_CN" and "zh_TW" both arrive here, as there is one Chinese table.
    case QLocale::Chinese:
        return QStringLiteral("zh");
    // Takes in English itself, the C locale and every language without a table. "fr_FR" gives
    // "en", so the result can be used as a code without a further check.
    default:
        return QStringLiteral("en");
    }
}

// Returns the current code and works it out on the first call. The answer is then kept, so a later
// change of the system's settings has no effect until SetLanguage() is called with an empty code.
QString ResourceStrings::Language()
{
    // Empty stands for "not chosen yet", at the start as well as after SetLanguage() has cleared
    // the string. Once filled, the string is not empty, so the system is asked once per choice.
    if (g_language.isEmpty()) {
        // These are the languages the user wants for the interface, in order of preference. They
        // can differ from the locale used for dates and numbers, which is what name() gives.
        const QStringList ui = QLocale::system().uiLanguages();
        // Only the first preference counts. With "fr" before "de" the result is "en", not "de",
        // because the list is not searched for a language that has a table. The locale's own name
        // steps in when the system reports no list, since first() must not be called on an empty
        // one.
        g_language = LanguageForLocale(ui.isEmpty() ? QLocale::system().name() : ui.first());
    }
    return g_language;
}

// Sets the language for later lookups. Texts already fetched are separate strings and stay in the
// old language, so a caller that has them on display must fetch them again.
void ResourceStrings::SetLanguage(const QString& code)
{
    // An empty code goes back to the system's language, but it is worked out at the next
    // Language() call and not here. Any other code must match a table exactly: "ja" is kept, while
    // "fr" and "ja_JP" both become "en". Storing the checked code keeps Language() from returning
    // one that has no texts.
    if (code.isEmpty())
        g_language.clear();
    else
        g_language = FindTable(code) ? code : QStringLiteral("en");
}

// The central lookup: the chosen language first, then English. The search is repeated for each
// call and nothing but the language is cached, so a change made by SetLanguage() takes effect with
// the next text. The caller may pass null for found if it does not need to tell a missing text
// from an empty one.
QString ResourceStrings::LoadResText(UiTextId id, bool* found)
{
    // The tables are keyed by plain numbers, so the typed id is turned into its number once and
    // used for both searches.
    const int number = UiTextNumber(id);
    // Language() is called before any table is touched, so the first text requested also settles
    // the language.
    const Table* own = FindTable(Language());
    // A code without a table is treated like a table without the number: both leave e null and
    // lead to the English search.
    const Entry* e = own ? Find(*own, number) : nullptr;
    // Falls back for this one text and not for the whole language, so a partly translated
    // interface mixes the two. Korean has no 420, for example, so that message is English while
    // 703 is Korean. If the language is English already, this repeats the search and misses again.
    if (!e)
        e = Find(kTables[0], number);
    // Set in both cases, so the caller's variable need not be initialised. A text that came from
    // the English fallback counts as found; false means that neither table has the number.
    if (found)
        *found = e != nullptr;
    // The text is read up to its terminating zero and copied into a new string, so the caller may
    // change the result without touching the tables. A miss gives a null QString.
    return e ? QString::fromUtf16(e->text) : QString();
}

// Lookup for callers that have the number as text. It returns true only if a text was found, and
// on any failure it leaves the caller's text as it was, so a default can be put there beforehand.
bool ResourceStrings::LoadResTextByKey(const QString& key, QString& text)
{
    // Starts as false and is set by toInt(), which is what tells a real "0" from a key that is no
    // number, as both convert to 0.
    bool ok = false;
    // Blanks around the number are allowed: " 703 " gives 703. The conversion is decimal, so
    // "0x2BF" is refused, as are an empty key and a number too large for an int. The id is looked
    // up before ok is tested, so a bad key asks for number 0 here; that answer is dropped in the
    // next step.
    const std::optional<UiTextId> id = UiTextIdFromNumber(key.trimmed().toInt(&ok));
    // Both tests matter: ok rejects keys that are not numbers, and the empty optional rejects
    // numbers without an id. The optional may be dereferenced only after this point.
    if (!ok || !id)
        return false;
    bool found = false;
    // Fetched into a local string first, because on a miss the result is empty and would otherwise
    // overwrite the caller's text.
    const QString t = LoadResText(*id, &found);
    if (found)
        text = t;
    // False at this point means that the id exists but neither the current language nor English
    // has a text for it.
    return found;
}

// Fetches a text and puts values in place of its marks. For 11295, "The search was cancelled after
// %1 hit(s).", the pair ("%1", "12") gives "The search was cancelled after 12 hit(s)." The pairs
// name their marks, so the same list suits each translation whatever its word order. A pair whose
// mark does not occur changes nothing.
QString ResourceStrings::LoadResTextReplace(UiTextId id, const QList<QPair<QString, QString>>& pairs)
{
    bool found = false;
    QString text = LoadResText(id, &found);
    // A missing text gives a null string, the same as from LoadResText(), but this function has no
    // found flag to tell it from an empty text.
    if (!found)
        return QString();
    // The pairs are applied one after another to the text as changed so far, so their order
    // counts. With ("%1", "%2") followed by ("%2", "b"), both places end up as "b", because the
    // value put in first is seen again by the second pair.
    for (const auto& p : pairs) {
        // An empty search string matches between all characters, so replace() would insert the
        // value throughout the text; such a pair is skipped. An empty value is allowed and removes
        // the mark. Every occurrence of a mark is replaced, and "%1" would also match the start of
        // "%10".
        if (!p.first.isEmpty())
            text.replace(p.first, p.second);
    }
    return text;
}
