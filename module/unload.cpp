// Only in the shared library: what the module created and still owns goes before its code is
// unmapped, and with it the QApplication the module made for a host that had none, and the
// error handler DBSync installed (its code is the module's).
#include "ui/application.h"

#include <QCoreApplication>

namespace {

struct Descarga {
    ~Descarga()
    {
        if (auto* app = kv::ui::Application::existing(); app && QCoreApplication::instance()) {
            app->clearExceptionHandler();
            app->shutdown();
        }
    }
} descarga;

} // namespace
