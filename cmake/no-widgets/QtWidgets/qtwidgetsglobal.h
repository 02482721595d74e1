// Put first on the include path of the libraries that must build without widgets.
// Every Qt Widgets header includes this one, so any widget include fails here.
#error "This library is built without widgets: move the code to a window library (see ARCHITECTURE.md)"
