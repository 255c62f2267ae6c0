#include "application.h"
#include "abort.h"
#include "dialogs.h"
#include "guard.h"

#include "db/error.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace kv::ui {

namespace {

// Created for hosts without Qt: every event then passes the guard, not only those of windows
// built on Guarded.
class GuardedApplication final : public QApplication {
public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override
    {
        bool result = false;
        guarded(receiver, [&] { result = QApplication::notify(receiver, event); });
        return result;
    }
};

int appArgc = 1;
char appName[] = "mapeamento";
char* appArgv[] = {appName, nullptr};

Application* theInstance = nullptr;

} // namespace

Application& Application::instance()
{
    // Never destroyed at exit: by then the QApplication may be gone, and windows must not be
    // destroyed after it. Whoever created the QApplication releases it (see shutdown()).
    static Application* app = theInstance = new Application;
    return *app;
}

Application* Application::existing() { return theInstance; }

void Application::shutdown()
{
    destroyOwned();
    delete created_;
    created_ = nullptr;
}

QApplication* Application::ensureApplication()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    if (QCoreApplication::instance())
        return nullptr; // a console-only host: windows cannot exist in this process
    created_ = new GuardedApplication(appArgc, appArgv);
    return created_;
}

void Application::own(QObject* object)
{
    // Forget the dead ones now and then so the list stays short.
    owned_.removeAll(QPointer<QObject>());
    owned_.append(object);
}

QList<QObject*> Application::owned() const
{
    QList<QObject*> alive;
    for (const auto& p : owned_)
        if (p)
            alive.append(p.data());
    return alive;
}

void Application::release(QObject* object)
{
    if (object)
        object->deleteLater();
}

void Application::destroyOwned()
{
    while (!owned_.isEmpty()) {
        QPointer<QObject> p = owned_.takeLast();
        delete p.data();
    }
}

void Application::handleException(QObject* sender, std::exception_ptr error) noexcept
{
    try {
        std::rethrow_exception(error);
    } catch (const Abort&) {
        return;
    } catch (const std::exception& e) {
        if (!handler_ || handling_) {
            showDefaultError(errorMessage(e));
            return;
        }
        handling_ = true;
        try {
            handler_(sender, e);
        } catch (const Abort&) {
        } catch (const std::exception& failure) {
            showDefaultError(errorMessage(failure));
        } catch (...) {
            showDefaultError(QStringLiteral("Erro desconhecido."));
        }
        handling_ = false;
    } catch (...) {
        showDefaultError(QStringLiteral("Erro desconhecido."));
    }
}

void Application::showDefaultError(const QString& message) noexcept
{
    try {
        dialogs().message(QMessageBox::Critical, message);
    } catch (...) {
        // Nothing is left to tell the user with; the error must still not leave.
    }
}

QString errorMessage(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const kv::Error*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

} // namespace kv::ui
