#pragma once

#include "app/autostart.h"
#include "app/exitprogram.h"
#include "app/sidebarwindow.h"
#include "core/appstate.h"
#include "support/controls.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace orvo::test {

class FakeAutostart : public AutostartStore {
public:
    explicit FakeAutostart(QString *value) : m_value(value) {}
    QString read() const override { return *m_value; }
    Status write(const QString &command) override
    {
        *m_value = command;
        return success();
    }

private:
    QString *m_value;
};

// A sidebar in a scratch run directory, with ExitProgram recorded instead of
// ending the test.
class ShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        appState() = AppState{};
        setExitHandler([this] { ++exitCalls; });
    }
    void TearDown() override
    {
        sidebar.reset();
        setExitHandler(nullptr);
    }
    SidebarWindow &start()
    {
        sidebar = std::make_unique<SidebarWindow>(std::make_unique<FakeAutostart>(&autostartValue));
        if (installTools)
            installTools(*sidebar);
        sidebar->show();
        // The sidebar finishes its start (tray icon, mini window, trees) once
        // it has been painted.
        QDeadlineTimer started(5000);
        do
            QApplication::processEvents();
        while (!sidebar->trayIcon() && !started.hasExpired());
        return *sidebar;
    }
    // Runs pending events, including deferred deletions of closed windows.
    static void settle()
    {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    template <typename T = QWidget> T *child(const char *name) const
    {
        return orvo::test::findControl<T>(sidebar.get(), name);
    }

    ScratchRunDirectory dir;
    QString autostartValue;
    int exitCalls = 0;
    std::unique_ptr<SidebarWindow> sidebar;
    // Installs tools into the sidebar before it is first shown, as the program does.
    std::function<void(SidebarWindow &)> installTools;
};

} // namespace orvo::test
