/*
 * Shows how far the application is the default image viewer and lets the user make it so. A
 * refresh or a change runs as a job on a one-thread pool, builds its own backend there, and posts
 * its result back to the widget's thread, where apply() stores the status, redraws and emits
 * statusChanged. The flags for running work are touched only on the widget's thread, so they need
 * no lock. Labels, button and icon are derived from the stored status, error and flags in
 * updateView(), which may hold the redraw back until the window is active.
 */
#include "Views/Settings/DefaultViewerSection.h"

#include "App/AppNotifications.h"
#include "Platform/GioMimeDefaults.h"
#include "Utilities/Localization.h"
#include "Views/Common/Symbols.h"
#include "Views/Common/TextStyle.h"
#include "Views/Common/ThemeColor.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

using Token = LumvexTheme::Token;

} // namespace

DefaultViewerSection::DefaultViewerSection(Backend backend, QWidget* parent)
    : QWidget(parent)
    , m_backend(backend ? std::move(backend) : Backend([] { return std::make_unique<GioMimeDefaults>(); }))
{
    // With one thread a change queued behind a running query starts only when that query has
    // ended. The negative expiry keeps the thread alive between jobs.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(16, 16);
    m_icon->hide();
    m_statusText = new QLabel(this);
    m_statusText->setWordWrap(true);
    m_statusText->setFont(TextStyle::font(TextStyle::Style::body, font()));
    m_statusText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_button = new QPushButton(Localization::text("设为默认看图软件"), this);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Stays off until the first status arrives, as makeDefault() needs one to decide from.
    m_button->setEnabled(false);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_statusText, 1, Qt::AlignVCenter);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    column->addLayout(row);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setFont(TextStyle::font(TextStyle::Style::caption, font()));
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    m_explanation = new QLabel(
        Localization::text("把 JPEG、PNG、HEIC、WebP、GIF、TIFF、BMP 等常见图片的默认打开程序设为 Lumvex，之后在文件管理器里双击图片就用 "
                           "Lumvex 打开。RAW 和视频不改。想换回来：在文件管理器里右键一张图片，在“打开方式”或“属性”里选别的程序并设为默认。"),
        this);
    m_explanation->setWordWrap(true);
    m_explanation->setFont(TextStyle::font(TextStyle::Style::caption, font()));
    column->addWidget(m_explanation);

    connect(m_button, &QPushButton::clicked, this, &DefaultViewerSection::makeDefault);
    // The user may have changed the defaults in the file manager meanwhile.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshStatus();
    });
    connect(&AppNotifications::instance(), &AppNotifications::themeDidChange, this, &DefaultViewerSection::restyle);
    m_statusText->setText(Localization::text("正在检查…"));
    restyle();
    refreshStatus();
}

DefaultViewerSection::~DefaultViewerSection()
{
    // Jobs not yet started are dropped, and the running one is waited for because it still posts
    // to this object. A result already posted is discarded with the object.
    m_pool.clear();
    m_pool.waitForDone();
}

void DefaultViewerSection::refreshStatus()
{
    // A change ends with a fresh status of its own; one query at a time,
    // and a request during one runs again after it.
    if (m_changing)
        return;
    // Requests made during a query collapse into one: three of them still cause a single further
    // query.
    if (m_querying) {
        m_queryAgain = true;
        return;
    }
    m_querying = true;
    // The job takes a copy of the factory and uses this only to post the result.
    m_pool.start([this, backend = m_backend] {
        std::unique_ptr<MimeDefaults> defaults = backend();
        const DefaultViewer::Status status = DefaultViewer::current(*defaults, DefaultViewer::imageTypes());
        QMetaObject::invokeMethod(this, [this, status] {
            m_querying = false;
            apply(status);
            // m_querying is already false here, otherwise refreshStatus() would just set
            // m_queryAgain once more. If a change has begun meanwhile, the call returns and the
            // change's own status serves instead.
            if (std::exchange(m_queryAgain, false))
                refreshStatus();
        }, Qt::QueuedConnection);
    });
}

void DefaultViewerSection::makeDefault()
{
    if (m_changing || !m_status || !DefaultViewer::canMakeDefault(*m_status))
        return;
    // Set before updateView(), which then disables the button, and a query result arriving during
    // the change cannot enable it again.
    m_changing = true;
    m_error.reset();
    updateView();
    m_pool.start([this, backend = m_backend] {
        std::unique_ptr<MimeDefaults> defaults = backend();
        const QStringList types = DefaultViewer::imageTypes();
        const std::optional<QString> failure = DefaultViewer::makeDefault(*defaults, types);
        // Read after a failure too, so the view shows what the attempt really left behind.
        const DefaultViewer::Status status = DefaultViewer::current(*defaults, types);
        QMetaObject::invokeMethod(this, [this, status, failure] {
            // Cleared before apply(), because updateView() works out the button's state from it.
            m_changing = false;
            if (failure)
                m_error = DefaultViewer::failureText(*failure);
            apply(status);
        }, Qt::QueuedConnection);
    });
}

void DefaultViewerSection::waitForWork()
{
    // A result may start one more query.
    do {
        // Waiting for the pool alone would leave the flags set: they fall only in the posted
        // result, which is delivered here by hand. Call it on the widget's thread.
        m_pool.waitForDone();
        QCoreApplication::sendPostedEvents(this);
    } while (m_querying || m_changing);
}

void DefaultViewerSection::apply(const DefaultViewer::Status& status)
{
    // Stored and signalled even when updateView() holds back, so status() can be ahead of the
    // labels.
    m_status = status;
    updateView();
    Q_EMIT statusChanged();
}

void DefaultViewerSection::updateView()
{
    // The lookup answers a moment after the window shows, before the window
    // manager makes it active: its words would be the first a reader hears
    // of the window, before its title and focused control.
    if (m_waitsForWindow && isVisible() && !isActiveWindow()) {
        m_viewKept = true;
        return;
    }
    m_viewKept = false;
    const QString text = m_status ? DefaultViewer::statusText(*m_status) : Localization::text("正在检查…");
    if (m_statusText->text() != text)
        m_statusText->setText(text);
    // With a total of 7, a count of 7 shows the check mark and 6 does not.
    const bool complete = m_status && m_status->installed && m_status->defaultCount == m_status->total;
    m_icon->setVisible(complete);
    const bool enabled = !m_changing && m_status && DefaultViewer::canMakeDefault(*m_status);
    if (m_button->isEnabled() != enabled)
        m_button->setEnabled(enabled);
    const QString error = m_error.value_or(QString());
    if (m_errorLabel->text() != error)
        m_errorLabel->setText(error);
    // Visibility follows whether an error is present, not whether its text is empty.
    m_errorLabel->setVisible(m_error.has_value());
    restyle();
}

bool DefaultViewerSection::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
        restyle();
        break;
    case QEvent::Show:
        m_waitsForWindow = !isActiveWindow();
        break;
    case QEvent::WindowActivate:
        // The flag is cleared first, so that the queued updateView() is no longer held back.
        if (std::exchange(m_waitsForWindow, false) && m_viewKept) {
            // On the next turn: the window tells its focused control as it
            // becomes active, after this event.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // An update in between may already have shown the kept answer.
                    if (m_viewKept)
                        updateView();
                },
                Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Colours depend on both theme and status, so this runs on theme and palette changes and at the
// end of each updateView() that is not held back. The pixmap is renewed only when complete, since
// the icon is hidden otherwise.
void DefaultViewerSection::restyle()
{
    const bool complete = m_status && m_status->installed && m_status->defaultCount == m_status->total;
    const QColor green = ThemeColor::color(Token::systemGreen, this);
    ThemeColor::setTextColor(m_statusText, complete ? green : ThemeColor::color(Token::textSecondary, this));
    ThemeColor::setTextColor(m_errorLabel, ThemeColor::color(Token::systemRed, this));
    ThemeColor::setTextColor(m_explanation, ThemeColor::color(Token::textSecondary, this));
    if (complete)
        m_icon->setPixmap(Symbols::icon(QStringLiteral("checkmark.circle.fill"), Token::systemGreen).pixmap(16, 16));
}
