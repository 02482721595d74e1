#pragma once

#include <functional>

class QWidget;

namespace qrx::html {

class HtmlHost;

// Makes the hosts of internal pages. The program installs the web-engine host at
// start-up; without it (tests) the headless host is made.
class HtmlHostFactory
{
public:
    using Creator = std::function<HtmlHost*(QWidget* parent)>;
    static void setCreator(Creator creator);
    static HtmlHost* create(QWidget* parent);
    // Whether create makes a real (web-engine) host rather than the headless one.
    static bool hasCreator();
};

} // namespace qrx::html
