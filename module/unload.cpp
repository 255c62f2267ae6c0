// Only in the shared library: what the module created and still owns must go before its code
// is unmapped, or the application object would later destroy windows whose code is gone.
#include "ui/application.h"

#include <QCoreApplication>

namespace {

struct Descarga {
    ~Descarga()
    {
        if (auto* app = kv::ui::Application::existing(); app && QCoreApplication::instance())
            app->destroyOwned();
    }
} descarga;

} // namespace
