#include "weather/weatherwindow.h"

#include "core/settings.h"
#include "ui/bringtofront.h"
#include "ui/busyindicator.h"
#include "ui/dialogs.h"
#include "ui/dragmover.h"
#include "ui/look.h"
#include "ui/shapedwindow.h"
#include "ui_weatherwindow.h"
#include "weather/weatherpictures.h"

#include "ui/picture.h"
#include <QPainter>
#include <QPointer>

namespace orvo::weather {
namespace {

// The city last searched for, offered again at the next start.
constexpr SettingKey SearchCitySetting{SettingsKind::Weather, u"搜索城市", u""};

// A day picture: the 23 x 23 picture in the middle of its white 31 x 31 box.
QPixmap dayPicture(int index)
{
    QPixmap box(31, 31);
    box.fill(Qt::white);
    QPainter painter(&box);
    painter.drawPixmap(4, 4, weatherPicture(index));
    return box;
}

} // namespace

WeatherWindow::WeatherWindow(QWidget *parent, SourceProvider source)
    : QWidget(parent, Qt::Window), m_ui(std::make_unique<Ui::WeatherWindow>()),
      m_source(source ? std::move(source) : SourceProvider(weatherSourceFromSettings)),
      m_fetch(new ForecastFetch(this)),
      m_background(new ui::Picture(QStringLiteral(":/weather/window_bg.svg"), this))
{
    m_ui->setupUi(this);
    setFixedSize(689, 445);
    setWindowIcon(QIcon(QStringLiteral(":/weather/picture_1.svg")));
    ui::useToolWindowFont(this);
    ui::cutWindowOutline(this, ui::outlinePicture(QStringLiteral(":/weather/window_shape.svg"), size()));
    new ui::DragMover(this);
    QFont cityFont = m_ui->标签_地区名称->font();
    cityFont.setPixelSize(18);
    cityFont.setBold(true);
    m_ui->标签_地区名称->setFont(cityFont);
    // The CJK fonts here draw "℃" blank; the temperatures take it from a
    // Latin font that has it.
    for (QLabel *temperature : {m_ui->标签_气温1, m_ui->标签_气温2}) {
        QFont digits = temperature->font();
        digits.setFamilies(QStringList{QStringLiteral("DejaVu Sans")} + digits.families());
        temperature->setFont(digits);
    }
    m_ui->标签_说明显示->setStyleSheet(QStringLiteral("color: #ffffff;"));
    m_ui->图片框_更新等待->setPalette(QPalette(Qt::white));
    m_ui->图片框_更新等待->hide();
    connectControls();

    connect(m_fetch, &ForecastFetch::finished, this, &WeatherWindow::fetchFinished);
    Refresh();
    const QString city = readSetting(SearchCitySetting);
    if (!city.isEmpty()) {
        m_ui->编辑框_搜索->setText(city);
        // The list is not there yet: the city is looked up once it is read.
        m_searchAfterRefresh = true;
    }
}

WeatherWindow::~WeatherWindow()
{
    // A fetch still running ends with its window; the wait picture goes off.
    if (m_fetch->running()) {
        m_fetch->disconnect(this);
        m_fetch->cancel();
        ui::BusyIndicator(0);
    }
}

void WeatherWindow::connectControls()
{
    auto &ui = *m_ui;
    connect(ui.按钮_刷新显示, &QAbstractButton::clicked, this, &WeatherWindow::Refresh);
    connect(ui.按钮_搜索, &QAbstractButton::clicked, this, &WeatherWindow::SearchCity);
    connect(ui.编辑框_搜索, &QLineEdit::returnPressed, this, &WeatherWindow::SearchCity);
    connect(ui.编辑框_搜索, &QLineEdit::textChanged, this,
            [](const QString &text) { writeSetting(SearchCitySetting, text); });
    connect(ui.树型框_表显示, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        showRecord(item ? m_ui->树型框_表显示->indexOfTopLevelItem(item) : -1);
    });
    connect(ui.图形按钮_最小化, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(ui.图形按钮_关闭窗口, &QAbstractButton::clicked, this, &WeatherWindow::closeClicked);
}

bool WeatherWindow::fetching() const
{
    return m_fetch->running();
}

void WeatherWindow::Refresh()
{
    // One fetch at a time: a second click would only race the first.
    if (m_fetch->running())
        return;
    m_ui->图片框_更新等待->show();
    m_ui->图片框_更新等待->raise();
    ui::BusyIndicator(1);
    m_fetch->start(m_source());
}

void WeatherWindow::fetchFinished(const ForecastList &records)
{
    m_records = records;
    fillTree();
    ui::BusyIndicator(0);
    if (m_records.isEmpty()) {
        // The box runs its own event loop; the window may be gone when it returns.
        const QPointer<WeatherWindow> alive(this);
        ui::Dialogs::warn(this, QStringLiteral("取天气预报失败!请检测网络连接!"),
                          QStringLiteral("取天气预报失败"));
        if (!alive)
            return;
    }
    m_ui->图片框_更新等待->hide();
    QTreeWidget *tree = m_ui->树型框_表显示;
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
    if (m_searchAfterRefresh && !m_records.isEmpty()) {
        m_searchAfterRefresh = false;
        SearchCity();
    }
    Q_EMIT refreshEnded();
}

void WeatherWindow::fillTree()
{
    QTreeWidget *tree = m_ui->树型框_表显示;
    const QSignalBlocker quiet(tree);
    tree->clear();
    for (const ForecastRecord &record : std::as_const(m_records)) {
        auto *item = new QTreeWidgetItem(tree, {record.city});
        item->setData(0, Qt::UserRole, record.number);
        item->setIcon(0, cityIcon(record.second.picture));
    }
}

void WeatherWindow::showRecord(int index)
{
    if (index < 0 || index >= m_records.size())
        return;
    const ForecastRecord &record = m_records[index];
    auto &ui = *m_ui;
    ui.标签_地区名称->setText(QStringLiteral("[ %1 ]").arg(record.city));
    const struct {
        const ForecastDay &day;
        QLabel *date, *weather, *temperature, *wind, *picture;
    } days[] = {
        {record.first, ui.标签_日期1, ui.标签_天气1, ui.标签_气温1, ui.标签_风力1, ui.图片框_日期1},
        {record.second, ui.标签_日期2, ui.标签_天气2, ui.标签_气温2, ui.标签_风力2, ui.图片框_日期2},
    };
    for (const auto &d : days) {
        d.date->setText(d.day.date);
        d.weather->setText(d.day.weather);
        d.temperature->setText(d.day.temperature);
        d.wind->setText(d.day.wind);
        d.picture->setPixmap(dayPicture(d.day.picture));
    }
}

void WeatherWindow::SearchCity()
{
    const QString city = m_ui->编辑框_搜索->text();
    if (city.isEmpty())
        return;
    QTreeWidget *tree = m_ui->树型框_表显示;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == city) {
            tree->setCurrentItem(tree->topLevelItem(i));
            return;
        }
    }
}

// While a fetch runs the first click only ends the wait, which ends the
// refresh as a failure; the next click closes the window.
void WeatherWindow::closeClicked()
{
    if (m_fetch->running()) {
        m_fetch->cancel();
        return;
    }
    close();
}

void WeatherWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_background->render(&painter, QRectF(rect()));
}

} // namespace orvo::weather
