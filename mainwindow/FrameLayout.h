#pragma once

#include <QRect>

class QMdiArea;
class QPushButton;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QWidget;

// The main window's layout state: whether the toolbar, the status bar and
// the task pane are shown, the task pane's width and the splitter drag that
// changes it. It places the pane's parts and the children's area beside the
// pane; the window applies the flags to its bars, menus and toolbar. Widths
// are twips, kept as numbers so that pixel rounding never changes them.
class FrameLayout
{
public:
    // The widgets it places; all of them belong to the window.
    struct Parts
    {
        // Its width limits the pane's; nothing is laid out while it is minimised.
        QWidget* window = nullptr;
        // The area below the bars that holds the pane and the children.
        QWidget* client = nullptr;
        QMdiArea* children = nullptr;
        QWidget* pane = nullptr;
        QTabBar* tabs = nullptr;
        QToolButton* closeButton = nullptr;
        QWidget* page = nullptr;
        QTreeWidget* scriptTree = nullptr;
        QPushButton* scriptExecute = nullptr;
        QWidget* splitterImage = nullptr;
        // The drag bar shown over the client area while the splitter moves.
        QWidget* splitterBar = nullptr;
    };

    explicit FrameLayout(const Parts& parts);

    bool StatusBarShown() const { return m_statusBarShown; }
    bool ToolbarShown() const { return m_toolbarShown; }
    bool TaskPaneShown() const { return m_taskPaneShown; }
    void SetStatusBarShown(bool on) { m_statusBarShown = on; }
    void SetToolbarShown(bool on) { m_toolbarShown = on; }
    void SetTaskPaneShown(bool on) { m_taskPaneShown = on; }
    // The three flags as the bits of the stored "WindowVisible".
    static constexpr int kStatusBarBit = 2;
    static constexpr int kToolbarBit = 4;
    static constexpr int kTaskPaneBit = 8;
    int VisibleBits() const;
    void SetVisibleBits(int bits);

    // The pane's width: as laid out last, or as stored until the next layout.
    int TaskPaneWidth() const { return m_taskPaneWidth; }
    void SetTaskPaneWidth(int twips) { m_taskPaneWidth = twips; }
    // Lays the pane out at the wanted width (limits applied) and docks it;
    // nothing while the window is minimised.
    void LayoutTaskPane(int wantedTwips);
    // The children's area beside the pane, or over the whole client area
    // while the pane is hidden.
    void DockTaskPane();

    // Splitter drag, x in twips relative to the splitter image.
    void SplitterMouseDown();
    void SplitterMouseMove(double xTwips);
    void SplitterMouseUp();
    bool SplitterDragging() const { return m_splitterDragging; }
    int SplitterBarLeft() const { return m_splitterBarLeft; }

    // The task pane width for a wanted width in a window of the given width
    // (twips): at least 3000, but never beyond the window width less 1000.
    static int TaskPaneWidthFor(int wantedTwips, int windowWidthTwips);
    // Where the drag bar stands for a pointer at p twips (from the pane's left)
    // in a window of the given width.
    static int SplitterPositionFor(double pTwips, int windowWidthTwips);

private:
    // The rectangle of the task pane's client area (twips, pane coordinates).
    QRect TaskPaneClientTwips(int paneWidth, int paneHeight) const;
    int WindowWidthTwips() const;

    Parts m_parts;
    bool m_statusBarShown = true;
    bool m_toolbarShown = true;
    bool m_taskPaneShown = true;
    bool m_splitterDragging = false;
    int m_taskPaneWidth = 4000;
    int m_splitterBarLeft = 0;
};
