#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <utility>

class QApplication;
class QObject;

namespace kv::ui {

// The module's application object. It makes sure a Qt application exists (a host written
// without Qt has none), owns the windows and objects created through it, and holds the handler
// that every unhandled error of a module window ends in.
class Application {
public:
    static Application& instance();
    // The instance when it has been created, without creating it.
    static Application* existing();

    // Creates the QApplication when the process has none yet; returns the one in use.
    QApplication* ensureApplication();

    // Form creation: a new object owned by the application object.
    template<typename T, typename... Args>
    T* createForm(Args&&... args)
    {
        ensureApplication();
        T* object = new T(std::forward<Args>(args)...);
        own(object);
        return object;
    }
    void own(QObject* object);
    // Objects still alive that the application object owns, in creation order.
    QList<QObject*> owned() const;
    // Deferred release: destroyed once the events pending for it are processed.
    static void release(QObject* object);
    // Destroys every owned object still alive, newest first.
    void destroyOwned();
    // Destroys the owned objects, then the QApplication if this object created it. For the
    // module's unload; a host that made its own QApplication keeps it.
    void shutdown();

    // The handler for unhandled errors. Without one, a plain error box shows the message.
    using ExceptionHandler = std::function<void(QObject* sender, const std::exception& error)>;
    void setExceptionHandler(ExceptionHandler handler) { handler_ = std::move(handler); }
    bool hasExceptionHandler() const { return bool(handler_); }
    void clearExceptionHandler() { handler_ = nullptr; }

    // Sends an error to the handler: a silent abort is dropped, an error the handler raises
    // itself, or one raised while the handler runs, gets the plain error box. Never throws.
    void handleException(QObject* sender, std::exception_ptr error) noexcept;
    void showDefaultError(const QString& message) noexcept;

private:
    Application() = default;
    ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    QList<QPointer<QObject>> owned_;
    ExceptionHandler handler_;
    QApplication* created_ = nullptr;
    bool handling_ = false;
};

// The text of an error as users and handlers read it: the server's message for database
// errors, what() otherwise.
QString errorMessage(const std::exception& error);

} // namespace kv::ui
