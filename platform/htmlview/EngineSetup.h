#pragma once

class QWebEngineProfile;

namespace qrx::html {

// Web-engine set-up. beforeApplication() must run before the QApplication is
// made: it registers the qrx: scheme of internal pages, makes internal pages
// share one renderer process, installs the engine host as the default host
// of internal pages and puts off the engine's OpenGL set-up until profile()
// is first asked; on an X display that draws OpenGL on the processor it keeps
// OpenGL from loading at all.
class EngineSetup
{
public:
    static void beforeApplication();
    // The profile of all pages, with the qrx: handler installed (after QApplication).
    static QWebEngineProfile* profile();
    static const char* schemeName() { return "qrx"; }
};

} // namespace qrx::html
