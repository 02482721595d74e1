/*
 * Prints a long page through the view's print command into a PDF file and checks the progress, the
 * page count, cancelling and failure. PrintFixture builds the page and puts callbacks in place of
 * the print dialogs; they collect progress reports and failure messages, from which its helpers
 * work out the counts. Two parameterised suites run on it, one over kinds of output and one over
 * moments to cancel. The reports pile up over successive prints, so a test that prints twice must
 * clear them in between.
 */
#include "EngineTestSupport.h"

#include "platform/html/HtmlDocument.h"
#include "platform/htmlview/HtmlView.h"
#include "platform/htmlview/PrintSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPdfDocument>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <ostream>
#include <memory>
#include <vector>

using namespace qrx::html;

namespace {

using Stage = PrintJob::Stage;

// A view page long enough for several printed pages, printed to a PDF file
// through the replaceable dialogs; the progress the print tells is recorded.
struct PrintFixture : ::testing::Test
{
    void SetUp() override
    {
        view = new HtmlView(nullptr);
        // The fixture owns the widget through this pointer, while view stays a plain pointer that
        // it never deletes.
        widget.reset(view->widget());
        widget->resize(800, 600);
        widget->show();
        bool complete = false;
        QObject::connect(view, &HtmlHost::documentComplete, [&] { complete = true; });
        view->navigateInternal(HtmlPageTemplate::view(QString()));
        ASSERT_TRUE(waitUntil([&] { return complete; })) << "the internal page never became ready";
        HtmlDocument* doc = view->document();
        ASSERT_NE(doc, nullptr);
        auto list = doc->createElement(QStringLiteral("DIV"));
        list->setClassName(QStringLiteral("p1"));
        // The tests ask for more than two pages per copy, so the number of rows must stay well
        // above what two pages hold. The text "row 0" is also searched for on the first printed
        // page.
        for (int i = 0; i < 400; ++i) {
            auto row = doc->createElement(QStringLiteral("DIV"));
            row->setInnerText(QStringLiteral("row %1").arg(i));
            list->appendChild(row);
        }
        doc->body()->appendChild(list);
        doc->flush();
        ASSERT_TRUE(view->ping());
        pdf = dir.filePath(QStringLiteral("printed.pdf"));
    }
    // The installed callbacks capture this fixture, so they must be gone before it is destroyed.
    void TearDown() override { PrintSupport::setDialogs({}); }

    // Prints with the given cancel rule; true when the print says it printed.
    bool print(const std::function<bool(const PrintJob::Progress&)>& goOn = {},
               const std::function<void(QPrinter*)>& setUp = {})
    {
        // These callbacks stay installed after print() returns, so they hold copies of goOn and
        // setUp rather than references. Returning true from choosePrinter stands for a user who
        // accepts the dialog.
        PrintSupport::Dialogs dialogs;
        dialogs.choosePrinter = [this, setUp](QPrinter* printer, QWidget*) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            // A coarse printer: pages go to it as images.
            printer->setResolution(48);
            // This runs after the defaults above, so an output case can override any of them.
            if (setUp)
                setUp(printer);
            return true;
        };
        dialogs.reportFailure = [this](const QString& message, QWidget*) { failures << message; };
        dialogs.progress = [this, goOn](const PrintJob::Progress& p, QWidget*) {
            // The report is stored before the cancel rule is asked, so the one that triggers a
            // cancel is in the list too. An empty rule never cancels.
            seen.push_back(p);
            return !goOn || goOn(p);
        };
        PrintSupport::setDialogs(dialogs);
        return view->execWB(BrowserCommand::Print, BrowserCommandOption::DoDefault, QVariant());
    }
    // Pages in the printed file; 0 when there is none.
    int pagesPrinted() const
    {
        if (!QFileInfo::exists(pdf))
            return 0;
        // A file that exists but cannot be loaded gives -1, which keeps a damaged file apart from
        // no file at all (0).
        QPdfDocument file;
        return file.load(pdf) == QPdfDocument::Error::None ? file.pageCount() : -1;
    }
    // The done counts of the printing stage, in the order they were told. A print of three pages
    // counted one by one gives 0, 1, 2, 3.
    std::vector<int> pagesCounted() const
    {
        std::vector<int> done;
        for (const auto& p : seen)
            if (p.stage == Stage::Printing)
                done.push_back(p.done);
        return done;
    }
    // Taken from the first report of the printing stage; 0 when the print never got that far.
    int total() const
    {
        for (const auto& p : seen)
            if (p.stage == Stage::Printing)
                return p.total;
        return 0;
    }

    std::unique_ptr<QWidget> widget;
    HtmlView* view = nullptr;
    QTemporaryDir dir;
    QString pdf;
    QStringList failures;
    std::vector<PrintJob::Progress> seen;
};

// Where a print goes: a plain PDF file gets the engine's own pages; copies the
// print system does not make and a reversed order are painted page by page.
struct OutputCase
{
    const char* name;
    std::function<void(QPrinter*)> setUp;
    // How many times the document is repeated in the output; the reported total covers all copies.
    int copies;
    bool keepsText; // the engine's pages as they are, not images
    friend void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }
};

const OutputCase kPdfFile{"pdfFile", {}, 1, true};
const OutputCase kLastPageFirst{"lastPageFirst", [](QPrinter* p) { p->setPageOrder(QPrinter::LastPageFirst); }, 1,
                                false};

// PrintFixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class PrintOutput : public PrintFixture, public ::testing::WithParamInterface<OutputCase>
{
};

TEST_P(PrintOutput, countsItsPagesUpToTheTotalAndPrintsThemAll)
{
    ASSERT_TRUE(print({}, GetParam().setUp));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    const int copies = GetParam().copies;
    // With two copies the total must be above 4 and even, since every copy has the same number of
    // pages.
    ASSERT_GT(total(), 2 * copies) << "the fixture should print on several pages";
    EXPECT_EQ(total() % copies, 0);
    const std::vector<int> counted = pagesCounted();
    ASSERT_FALSE(counted.empty());
    EXPECT_EQ(counted.front(), 0);
    EXPECT_EQ(counted.back(), total());
    EXPECT_TRUE(std::is_sorted(counted.begin(), counted.end()));
    if (!GetParam().keepsText) {
        // Painting reports 0 first and then each page, so 8 pages give 9 reports. The engine's own
        // PDF pages may be counted in larger steps, so that case is left out.
        EXPECT_EQ(counted.size(), size_t(total()) + 1) << "painted pages were not counted one by one";
    }
    EXPECT_EQ(pagesPrinted(), total());
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().stage, Stage::Preparing);
    EXPECT_EQ(seen.back().stage, Stage::Finished) << "the progress window was not told the print ended";

    QPdfDocument file;
    ASSERT_EQ(file.load(pdf), QPdfDocument::Error::None);
    // Painted pages reach the file as images and hold no text to extract. Finding "row 0"
    // therefore shows that the engine's pages were kept as they were.
    const QString firstPage = file.getAllText(0).text();
    EXPECT_EQ(firstPage.contains(QStringLiteral("row 0")), GetParam().keepsText) << firstPage.toStdString();
}

INSTANTIATE_TEST_SUITE_P(To, PrintOutput,
                         ::testing::Values(kPdfFile, kLastPageFirst,
                                           OutputCase{"twoCollatedCopies",
                                                      [](QPrinter* p) {
                                                          p->setCopyCount(2);
                                                          p->setCollateCopies(true);
                                                      },
                                                      2, false}),
                         [](const ::testing::TestParamInfo<OutputCase>& param) {
                             return std::string(param.param.name);
                         });

struct CancelCase
{
    const char* name;
    OutputCase output;
    std::function<bool(const PrintJob::Progress&)> goOn;
    // It is 0 where the cancel comes before anything is written, and 1 where one page has already
    // been painted.
    int maxPages; // the most pages the cancelled print may leave
    friend void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }
};

class PrintCancel : public PrintFixture, public ::testing::WithParamInterface<CancelCase>
{
};

// A cancel ends the print at once, prints nothing more, tells no failure and
// leaves the engine ready for the next print: a layout cancelled half way
// still runs in the engine, which takes no second one meanwhile.
TEST_P(PrintCancel, stopsThePrintQuietlyAndTheNextPrintWorks)
{
    EXPECT_FALSE(print(GetParam().goOn, GetParam().output.setUp));
    EXPECT_TRUE(failures.isEmpty()) << "a cancel was reported as a failure";
    // The count is -1 for an unreadable file, so the lower bound below is a check of its own.
    const int left = pagesPrinted();
    EXPECT_GE(left, 0) << "the cancelled print left an unreadable file";
    EXPECT_LE(left, GetParam().maxPages);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().stage, Stage::Finished);
    // A cancel before the printing stage leaves no counts, and back() must not be called on an
    // empty vector.
    if (!pagesCounted().empty()) {
        EXPECT_LT(pagesCounted().back(), total()) << "pages went on after the cancel";
    }

    // total() reads the first printing report, which would still be the cancelled print's.
    // Removing the file makes sure that the pages counted below come from the second print.
    seen.clear();
    QFile::remove(pdf);
    ASSERT_TRUE(print({}, GetParam().output.setUp)) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(total(), 2);
    EXPECT_EQ(pagesPrinted(), total());
}

// Each rule returns false at the first report of its stage, except the last one, which lets the
// report of 0 pages pass and stops at done == 1. That case needs painted pages, as they are
// counted singly, so it uses the reversed order.
INSTANTIATE_TEST_SUITE_P(
    When, PrintCancel,
    ::testing::Values(CancelCase{"whilePreparing", kPdfFile,
                                 [](const PrintJob::Progress& p) { return p.stage != Stage::Preparing; }, 0},
                      CancelCase{"whileTheEngineLaysOut", kPdfFile,
                                 [](const PrintJob::Progress& p) { return p.stage != Stage::LayingOut; }, 0},
                      CancelCase{"beforeTheFileIsWritten", kPdfFile,
                                 [](const PrintJob::Progress& p) { return p.stage != Stage::Printing; }, 0},
                      CancelCase{
                          "afterTheFirstPaintedPage", kLastPageFirst,
                          [](const PrintJob::Progress& p) { return !(p.stage == Stage::Printing && p.done == 1); }, 1}),
    [](const ::testing::TestParamInfo<CancelCase>& param) { return std::string(param.param.name); });

// A print that fails is still reported, once, and ends the progress.
TEST_P(PrintOutput, aPrinterThatCannotBeWrittenFailsThePrintAndSaysSoOnce)
{
    // The folder does not exist, so the file cannot be created. choosePrinter reads this member
    // when the print starts, so changing it here is enough. GoogleTest also runs this test for the
    // three outputs instantiated further up.
    pdf = dir.filePath(QStringLiteral("no such folder/printed.pdf"));
    EXPECT_FALSE(print({}, GetParam().setUp));
    EXPECT_EQ(failures.size(), 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().stage, Stage::Finished);
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

} // namespace
