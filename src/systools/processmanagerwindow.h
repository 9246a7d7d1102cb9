#pragma once

#include "systools/processes.h"

#include <QFont>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class ProcessManagerWindow;
}

namespace orvo {
class Job;
}
class QTreeWidgetItem;

namespace orvo::ui {
class DragMover;
}

namespace orvo::systools {

// Lists the processes, shows the mapped files and the version information of
// the clicked one, ends the selected ones and starts a program. Reading the
// version (a package query) and ending processes (a grace time) run on worker
// threads; the list itself is read on the window thread, it takes
// milliseconds.
class ProcessManagerWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProcessManagerWindow(std::shared_ptr<ProcessSource> source = nullptr, QWidget *parent = nullptr);
    ~ProcessManagerWindow() override;

Q_SIGNALS:
    // The process list has been filled again.
    void processListFilled();
    // The version list shows the clicked process's file.
    void versionShown();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fillProcessList();
    void processClicked(QTreeWidgetItem *current);
    void showModules(const QList<ModuleRow> &modules);
    void showVersion(const QString &file);
    void startVersionLookup();
    void endSelectedProcesses();
    void runProgram();

    std::unique_ptr<Ui::ProcessManagerWindow> m_ui;
    QFont m_processIdFont; // for the ids, so their eight digits fit the columns
    QFont m_moduleIdFont;
    std::shared_ptr<ProcessSource> m_source;
    ui::DragMover *m_mover = nullptr;
    Job *m_versionLookup = nullptr;
    std::optional<QString> m_versionFile; // clicked while a lookup ran
};

// How long a process may take to end by itself before it is ended by force.
inline constexpr std::chrono::milliseconds EndProcessGrace{1500};

} // namespace orvo::systools
