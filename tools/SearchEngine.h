#pragma once

#include "document/SiblingPositions.h"
#include "platform/regex/VbRegExp.h"
#include "platform/xml/DomDocument.h"
#include "tools/KeywordPrefilter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class Document;
class Manager;
class ManagerTools;
class XmlTools;

// Runs one stored query over the active document, the selection, every open
// document or the files of the query's folders, and records each hit in the
// result store or hands it to the procedure interpreter. Also the jump from a
// recorded hit back to its node.
//
// Every hundredth progress tick, and any tick a few milliseconds after the
// last, lets pending window events run, so a cancel is answered at once
// (the please-wait window's Cancel calls CancelSearch; the main window keeps
// other input away meanwhile, but automation calls and close requests still
// arrive): the search holds the documents it walks, takes its own copy of
// the document list and of the step list, loads each file into a document of
// its own, and a second search is refused while one runs. A cancelled search
// keeps the hits found so far in the result store.
class SearchEngine
{
public:
    using DomNode = qrx::xml::DomNode;
    using DomElement = qrx::xml::DomElement;
    using DomDocument = qrx::xml::DomDocument;

    // A folder file that was not searched (or not written back), and why.
    struct SkippedFile
    {
        QString path;
        QString reason;
    };

    explicit SearchEngine(ManagerTools& tools);
    ~SearchEngine();
    SearchEngine(const SearchEngine&) = delete;
    SearchEngine& operator=(const SearchEngine&) = delete;

    // Runs the query; the start node matters for the location "selection"
    // only. The outcome is the result store, the edits made and the
    // controller's status, which names every problem met (a rejected
    // expression, a runaway pattern, files skipped) or the cancel.
    void RunSearch(const QString& queryId, const DomNode& startNode);
    // The `nodePointers` element of the result store (made when missing).
    DomElement SearchResultsRoot();
    // Opens or activates the hit's document and selects its node; false,
    // with UI text 702 in the status, when the hit or its document is gone.
    bool JumpToSearchResult(int index, DomElement& hit);
    // `type` of the query's `onResult` (default "show") and, for "execute",
    // its `idref` (default ""); the child is made when missing.
    void GetSearchOnResult(const DomElement& query, QString& type, QString& idref);
    // `type` of the query's `location` (default "current").
    void GetSearchLocationType(const DomElement& query, QString& type);

    // A regular expression matching the text literally; with whole word
    // between two word boundaries.
    static QString EscapeRegExpText(const QString& text, bool wholeWord);
    // The replacement text that a regular-expression replace inserts as it
    // stands ("$" starts no group reference).
    static QString EscapeReplacementText(const QString& text);

    // One progress tick: every hundredth lets pending window events run.
    void StepProgress();
    bool SearchRunning() const { return m_running; }
    // Asks the running search to stop at its next step (from its please-wait
    // window, or the main window when it or a document is closed meanwhile).
    void CancelSearch();
    // The hits of the last run (recorded or handed to the procedure).
    int HitCount() const { return m_hits; }
    // The folder files of the last run that were skipped, in the order met.
    const QList<SkippedFile>& SkippedFiles() const { return m_skipped; }
    // Files larger than this are not loaded by a folder search.
    qint64 MaximumFileSize() const { return m_maximumFileSize; }
    // How long a slow step may keep window events waiting (tests make it long,
    // so that events run on the hundredth ticks alone).
    void SetEventInterval(qint64 ms) { m_eventIntervalMs = ms; }
    void SetMaximumFileSize(qint64 bytes) { m_maximumFileSize = bytes; }

private:
    struct Matcher
    {
        bool on = false;
        VbRegExp expression;
        // The pattern of a text (not regular-expression) pattern; "" else.
        QString literal;
    };
    enum MatcherIndex { ElementMatcher, AttNameMatcher, AttValueMatcher, TextMatcher };

    // One target being searched: an open document or a folder file.
    struct Target
    {
        bool isDocument = false;
        QString filePath;
        std::shared_ptr<Document> document;
        DomDocument dom;
        bool changed = false;
    };

    Manager& Controller() const;
    XmlTools& Tools() const;
    void CompileSearch(const DomElement& query);
    void CompileMatcher(const DomElement& searchNode, MatcherIndex index, const char* prefix);
    void SearchDocument(const std::shared_ptr<Document>& document, const DomNode& start);
    void SearchFolders(const DomElement& location);
    void SearchFile(const QString& path);
    // The literal texts that every hit of the compiled simple query holds,
    // so a folder file without one of them need not be parsed.
    void CompilePrefilter();
    static QList<QByteArray> ListFolder(const QString& folder, bool& listed);
    void SearchTarget(Target& target, const DomNode& start);
    void WalkSimpleSearch(const DomNode& start, Target& target);
    // False when the walk is to stop (a runaway pattern, a cancel).
    bool TestNode(DomNode& node, Target& target);
    bool Matches(Matcher& matcher, const QString& text);
    void HandleSearchHit(DomNode& node, Target& target);
    void RefreshAfterExecute(Document& document);
    bool Stopped() const { return m_cancelled || m_runawayPattern; }
    // While one lives, every XPath evaluation on this thread ticks the search (events, Cancel).
    class Ticking;
    void Skip(const QString& path, const QString& reason);
    void Report(const QString& message);
    void ReportOutcome();

    ManagerTools& m_tools;
    int m_methodKind = 0;
    QString m_pattern;
    int m_nodeKind = 0;
    std::array<Matcher, 4> m_matchers;
    KeywordPrefilter m_prefilter;
    int m_resultMode = 1;
    DomElement m_procedure;
    qint32 m_progress = 0;
    int m_hits = 0;
    // Since window events last ran.
    QElapsedTimer m_sinceEvents;
    qint64 m_eventIntervalMs = 15;
    // Positions of the hits among their siblings; one walk per parent per target.
    SiblingPositions m_positions;
    bool m_running = false;
    bool m_cancelRequested = false;
    bool m_cancelled = false;
    bool m_runawayPattern = false;
    QStringList m_problems;
    QList<SkippedFile> m_skipped;
    qint64 m_maximumFileSize = qint64(512) * 1024 * 1024;
};
