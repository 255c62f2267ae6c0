// Only in the shared library: what the module created and still owns goes before its code is
// unmapped, and with it the QApplication the module made for a host that had none. The error
// handler is the module's code too: a host that loads the module again must not find it.
#include "ui/application.h"

#include <QCoreApplication>

namespace {

struct Descarga {
    ~Descarga()
    {
        auto* app = kv::ui::Application::existing();
        if (!app)
            return;
        app->clearExceptionHandler();
        if (QCoreApplication::instance())
            app->shutdown();
    }
} descarga;

} // namespace
