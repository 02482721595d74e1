#include "platform/html/HtmlHost.h"
