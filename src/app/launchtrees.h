#pragma once

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace Ui {
class LaunchTrees;
} // namespace Ui

namespace orvo::sidebar {

// The sidebar's two launch trees. Two item views cost the start more than the
// rest of the sidebar's form together, and they sit on panels hidden at
// start: they are made on the window, in its coordinates, when first needed.
// Work that can wait for them runs as soon as they are made.
class LaunchTrees {
public:
    // madeHook: the window's own part of making them, run before the waiting work.
    LaunchTrees(QWidget *window, std::function<void(Ui::LaunchTrees &)> madeHook);
    ~LaunchTrees();

    // The trees, made now if they were not yet.
    Ui::LaunchTrees &get();
    // The trees if they are made, else null.
    Ui::LaunchTrees *ifMade() const { return m_trees.get(); }
    void whenMade(std::function<void()> work);

private:
    void make();

    QWidget *m_window;
    std::function<void(Ui::LaunchTrees &)> m_madeHook;
    std::unique_ptr<Ui::LaunchTrees> m_trees;
    std::vector<std::function<void()>> m_waiting;
};

} // namespace orvo::sidebar
