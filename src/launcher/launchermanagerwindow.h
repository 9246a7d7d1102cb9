#pragma once

#include <QWidget>

#include <memory>

class QLineEdit;

namespace Ui {
class LauncherManagerWindow;
}

namespace orvo::launcher {

class PictureCanvas;

// Edits the two launch catalogues: in mode 0 the quick-launch categories and
// their items, in mode 1 the common tools, chosen when the window is made.
// Nothing is ever reported: an action works or changes
// nothing.
class LauncherManagerWindow : public QWidget {
    Q_OBJECT
public:
    explicit LauncherManagerWindow(int mode = 0, QWidget *parent = nullptr);
    ~LauncherManagerWindow() override;

    int mode() const { return m_mode; }

    // The text of the selected category node, of the selected item line.
    QString selectedCategory() const;
    QString selectedItem() const;
    // Lists the item names of the category (the category names for the empty one).
    void ListCategoryItems(const QString &category);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runCreatedHandler();
    void connectQuickLaunchEditor();
    void connectCommonToolsEditor();
    QString quickLaunchFile() const;

    void refreshCategories();
    void categorySelected();
    void itemSelected();
    void addItem();
    void changeItem();
    void deleteItem();

    void refillCommonTools();
    void expandCommonToolsNode();
    void commonToolSelected();
    void addCommonTool();
    void changeCommonTool();
    void deleteCommonTool();

    void chooseFile(QLineEdit *pathBox, QLineEdit *titleBox, PictureCanvas *canvas, int size);
    static void showItemPicture(PictureCanvas *canvas, const QString &iconText, int size);
    static QString saveCanvasPicture(const PictureCanvas *canvas, int size);
    struct ItemChange {
        QString category, item, title, path;
        const PictureCanvas *canvas;
        int pictureSize;
        QString file;
    };
    static void changeStoredItem(const ItemChange &change);

    std::unique_ptr<Ui::LauncherManagerWindow> m_ui;
    int m_mode = 0;
    bool m_broughtToFront = false;
};

} // namespace orvo::launcher
