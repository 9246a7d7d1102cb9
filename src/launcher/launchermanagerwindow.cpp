#include "launcher/launchermanagerwindow.h"

#include "core/appstate.h"
#include "launcher/catalog.h"
#include "launcher/choosefile.h"
#include "launcher/fileiconimage.h"
#include "launcher/itempicture.h"
#include "launcher/launchtree.h"
#include "ui/bringtofront.h"
#include "ui/dialogs.h"
#include "ui_launchermanagerwindow.h"

#include <QFile>
#include <QTimer>

namespace orvo::launcher {

namespace {

const char *const ChooseFileTitle = "请选择文件路径";

QImage imageOf(const RgbImage &picture)
{
    return QImage(reinterpret_cast<const uchar *>(picture.rgb.constData()), picture.width, picture.height,
                  qsizetype(picture.width) * 3, QImage::Format_RGB888)
        .copy();
}

// Long paths show their beginning, as a fresh edit box does.
void showPath(QLineEdit *box, const QString &path)
{
    box->setText(path);
    box->setCursorPosition(0);
}

QString managerStyleSheet()
{
    QFile file(QStringLiteral(":/launcher/manager.qss"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

LauncherManagerWindow::LauncherManagerWindow(int mode, QWidget *parent)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::LauncherManagerWindow>()), m_mode(mode)
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    setWindowIcon(QIcon(QStringLiteral(":/launcher/manager.svg")));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(managerStyleSheet());
    m_ui->外形框_常用工具管理->raise(); // above the quick-launch editor it covers
    connectQuickLaunchEditor();
    connectCommonToolsEditor();
    runCreatedHandler();
}

LauncherManagerWindow::~LauncherManagerWindow() = default;

void LauncherManagerWindow::runCreatedHandler()
{
    LoadCatalogTree(m_ui->树型框_表显示, false, quickLaunchFile());
    LoadCatalogTree(m_ui->树型框_常规启动, true, CommonToolsCatalogFile());
    m_ui->外形框_常用工具管理->setVisible(m_mode == 1);
    if (m_mode == 1) {
        OpenCommonToolsNode(m_ui->树型框_常规启动);
        setWindowTitle(QStringLiteral("常用工具管理"));
    }
}

void LauncherManagerWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_broughtToFront)
        return;
    // Whoever opened the window hid the sidebar; bring this one up in front.
    m_broughtToFront = true;
    QTimer::singleShot(0, this, [this] { ui::BringToFront(this); });
}

QString LauncherManagerWindow::quickLaunchFile() const
{
    const QString &path = appState().QuickLaunchCatalogPath;
    return path.isEmpty() ? QuickLaunchCatalogFile() : path;
}

QString LauncherManagerWindow::selectedCategory() const
{
    return selectedNodeText(m_ui->树型框_表显示);
}

QString LauncherManagerWindow::selectedItem() const
{
    const QList<QListWidgetItem *> selected = m_ui->列表框1->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void LauncherManagerWindow::ListCategoryItems(const QString &category)
{
    m_ui->列表框1->clear();
    m_ui->列表框1->addItems(ItemNames(category, quickLaunchFile()));
}

// ---- quick-launch editor ----

void LauncherManagerWindow::connectQuickLaunchEditor()
{
    auto &ui = *m_ui;
    connect(ui.树型框_表显示, &QTreeWidget::itemSelectionChanged, this,
            &LauncherManagerWindow::categorySelected);
    connect(ui.按钮3, &QPushButton::clicked, this, &LauncherManagerWindow::refreshCategories);
    connect(ui.按钮2, &QPushButton::clicked, this, [this] {
        // A refused change leaves the catalog as it was; the trees show the file.
        std::ignore = AddCategory(m_ui->编辑框1->text(), quickLaunchFile());
        refreshCategories();
    });
    connect(ui.按钮1, &QPushButton::clicked, this, [this] {
        // A refused change leaves the catalog as it was; the trees show the file.
        std::ignore = RenameCategory(selectedCategory(), m_ui->编辑框1->text(), quickLaunchFile());
        refreshCategories();
    });
    connect(ui.按钮4, &QPushButton::clicked, this, [this] {
        // A refused change leaves the catalog as it was; the trees show the file.
        std::ignore = DeleteCategory(selectedCategory(), quickLaunchFile());
        refreshCategories();
    });
    connect(ui.列表框1, &QListWidget::itemSelectionChanged, this, &LauncherManagerWindow::itemSelected);
    connect(ui.按钮9, &QPushButton::clicked, this, [this] { ListCategoryItems(selectedCategory()); });
    connect(ui.按钮8, &QPushButton::clicked, this,
            [this] { chooseFile(m_ui->编辑框3, m_ui->编辑框2, m_ui->画板1, QuickLaunchPictureSize); });
    connect(ui.按钮6, &QPushButton::clicked, this, &LauncherManagerWindow::addItem);
    connect(ui.按钮7, &QPushButton::clicked, this, &LauncherManagerWindow::changeItem);
    connect(ui.按钮10, &QPushButton::clicked, this, &LauncherManagerWindow::deleteItem);
}

void LauncherManagerWindow::refreshCategories()
{
    LoadCatalogTree(m_ui->树型框_表显示, false, quickLaunchFile());
}

void LauncherManagerWindow::categorySelected()
{
    // Clearing the tree for a refresh takes the selection away; only a newly
    // selected category changes the item side.
    if (!selectedNode(m_ui->树型框_表显示))
        return;
    const QString category = selectedCategory();
    m_ui->编辑框1->setText(category);
    ListCategoryItems(category);
    m_ui->编辑框2->clear();
    m_ui->编辑框3->clear();
    m_ui->画板1->clear();
}

void LauncherManagerWindow::itemSelected()
{
    if (m_ui->列表框1->selectedItems().isEmpty())
        return;
    const QString item = selectedItem();
    const QString category = selectedCategory();
    m_ui->编辑框2->setText(item);
    showPath(m_ui->编辑框3, GetItemPath(category, item, quickLaunchFile()));
    m_ui->画板1->clear();
    showItemPicture(m_ui->画板1, GetItemIcon(category, item, quickLaunchFile()), QuickLaunchPictureSize);
}

void LauncherManagerWindow::addItem()
{
    // The picture is written even when the item is then refused.
    const QString icon = saveCanvasPicture(m_ui->画板1, QuickLaunchPictureSize);
    // A refused change leaves the catalog as it was; the trees show the file.
    std::ignore = AddItem(selectedCategory(), ItemNameFromTitle(m_ui->编辑框2->text()), icon,
                          m_ui->编辑框3->text(), quickLaunchFile());
}

void LauncherManagerWindow::changeItem()
{
    const QString category = selectedCategory();
    const QString item = selectedItem();
    // Without a selected item there is nothing to change; a change by the
    // typed name alone could reach another item of that name.
    if (item.isEmpty())
        return;
    changeStoredItem({category, item, m_ui->编辑框2->text(), m_ui->编辑框3->text(), m_ui->画板1,
                      QuickLaunchPictureSize, quickLaunchFile()});
    ListCategoryItems(category);
}

void LauncherManagerWindow::deleteItem()
{
    const QString category = selectedCategory();
    // A refused change leaves the catalog as it was; the trees show the file.
    std::ignore = DeleteItem(category, selectedItem(), quickLaunchFile());
    ListCategoryItems(category);
}

// ---- common-tools editor ----

void LauncherManagerWindow::connectCommonToolsEditor()
{
    auto &ui = *m_ui;
    connect(ui.树型框_常规启动, &QTreeWidget::itemSelectionChanged, this,
            &LauncherManagerWindow::commonToolSelected);
    connect(ui.按钮_打开路径, &QPushButton::clicked, this, [this] {
        chooseFile(m_ui->编辑框_常用工具_路径, m_ui->编辑框_常用工具_标题, m_ui->画板_图标显示,
                   CommonToolPictureSize);
    });
    connect(ui.按钮_常用工具_添加, &QPushButton::clicked, this, &LauncherManagerWindow::addCommonTool);
    connect(ui.按钮_常用工具_修改, &QPushButton::clicked, this, &LauncherManagerWindow::changeCommonTool);
    connect(ui.按钮_常用工具_删除, &QPushButton::clicked, this, &LauncherManagerWindow::deleteCommonTool);
}

void LauncherManagerWindow::refillCommonTools()
{
    LoadCatalogTree(m_ui->树型框_常规启动, true, CommonToolsCatalogFile());
}

void LauncherManagerWindow::expandCommonToolsNode()
{
    if (QTreeWidgetItem *first = m_ui->树型框_常规启动->topLevelItem(0))
        first->setExpanded(true);
}

void LauncherManagerWindow::commonToolSelected()
{
    const QTreeWidgetItem *node = selectedNode(m_ui->树型框_常规启动);
    if (nodeIndex(node) <= 0)
        return;
    const QString item = node->text(0);
    m_ui->编辑框_常用工具_标题->setText(item);
    showPath(m_ui->编辑框_常用工具_路径, GetItemPath(CommonToolsCategory, item, CommonToolsCatalogFile()));
    m_ui->画板_图标显示->clear();
    showItemPicture(m_ui->画板_图标显示, GetItemIcon(CommonToolsCategory, item, CommonToolsCatalogFile()),
                    CommonToolPictureSize);
}

void LauncherManagerWindow::addCommonTool()
{
    const QString file = CommonToolsCatalogFile();
    const QString icon = saveCanvasPicture(m_ui->画板_图标显示, CommonToolPictureSize);
    // Also after an unreadable file was set aside: without the category every
    // add would be refused.
    std::ignore = AddCategoryIfMissing(CommonToolsCategory, file);
    // A refused change leaves the catalog as it was; the trees show the file.
    std::ignore = AddItem(CommonToolsCategory, ItemNameFromTitle(m_ui->编辑框_常用工具_标题->text()), icon,
                          m_ui->编辑框_常用工具_路径->text(), file);
    refillCommonTools();
    expandCommonToolsNode();
}

void LauncherManagerWindow::changeCommonTool()
{
    QTreeWidget *tree = m_ui->树型框_常规启动;
    const QTreeWidgetItem *node = selectedNode(tree);
    if (nodeIndex(node) > 0) {
        changeStoredItem({CommonToolsCategory, node->text(0), m_ui->编辑框_常用工具_标题->text(),
                          m_ui->编辑框_常用工具_路径->text(), m_ui->画板_图标显示, CommonToolPictureSize,
                          CommonToolsCatalogFile()});
        refillCommonTools();
    }
    expandCommonToolsNode();
}

void LauncherManagerWindow::deleteCommonTool()
{
    // A refused change leaves the catalog as it was; the trees show the file.
    std::ignore =
        DeleteItem(CommonToolsCategory, selectedNodeText(m_ui->树型框_常规启动), CommonToolsCatalogFile());
    refillCommonTools();
    expandCommonToolsNode();
}

// A new path brings a new picture; a title alone keeps the stored one.
void LauncherManagerWindow::changeStoredItem(const ItemChange &change)
{
    const QString name = ItemNameFromTitle(change.title);
    if (GetItemPath(change.category, change.item, change.file) == change.path) {
        // A refused change leaves the catalog as it was; the trees show the file.
        std::ignore = ModifyItem(change.category, change.item, name, QString(), QString(), change.file);
        return;
    }
    const QString icon = saveCanvasPicture(change.canvas, change.pictureSize);
    // A refused change (the title of another item) leaves no stray picture.
    if (!ModifyItem(change.category, change.item, name, change.path, icon, change.file).ok() &&
        !icon.isEmpty())
        DeleteItemPicture(icon);
}

// ---- pictures and files ----

void LauncherManagerWindow::chooseFile(QLineEdit *pathBox, QLineEdit *titleBox, PictureCanvas *canvas,
                                       int size)
{
    const QString path = ui::Dialogs::openFile(this, QString::fromUtf8(ChooseFileTitle));
    if (path.isEmpty())
        return;
    showPath(pathBox, path);
    titleBox->setText(TitleFromPath(path));
    // A file without an icon leaves the canvas as it was.
    canvas->drawPicture(FirstIconOnWhite(path), size);
}

void LauncherManagerWindow::showItemPicture(PictureCanvas *canvas, const QString &iconText, int size)
{
    if (const auto picture = LoadItemPicture(iconText))
        canvas->drawPicture(imageOf(*picture), size);
}

QString LauncherManagerWindow::saveCanvasPicture(const PictureCanvas *canvas, int size)
{
    // A picture that cannot be written leaves the item without one; nothing is reported.
    return SaveNewItemPicture(canvas->picture(size)).valueOr(QString());
}

} // namespace orvo::launcher
