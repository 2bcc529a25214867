// Opens help pages in the one help window and keeps that window beside, and
// usable next to, the window that asked for it.
#include "ui/core/Help.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace gibomer {

QString HelpFilePath;

namespace {

const QSize HelpSize(720, 640);
const int HelpMinimumWidth = 320;

// A modal dialog blocks every window but its own. While one is open, the help
// window is made a top-level window of that dialog, so it can be read and
// scrolled beside it; when the dialog hides, the help window is handed back to
// no parent, before the dialog can take it along into its deletion.
class ModalHelpKeeper : public QObject
{
public:
    using QObject::QObject;

    void adoptBy(QTextBrowser* help, QWidget* modal)
    {
        if (help->parentWidget() == modal)
            return;
        if (m_owner)
            m_owner->removeEventFilter(this);
        const QRect geometry = help->geometry();
        const bool visible = help->isVisible();
        help->setParent(modal, Qt::Window); // a new parent hides the window
        help->setGeometry(geometry);
        if (visible)
            help->show();
        m_owner = modal;
        if (modal)
            modal->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_owner && event->type() == QEvent::Hide) {
            QTextBrowser* help = helpWindow();
            adoptBy(help, nullptr);
            // Closing a dialog opened from another dialog leaves that one modal.
            QTimer::singleShot(0, this, [this] {
                QTextBrowser* help = helpWindow();
                QWidget* modal = QApplication::activeModalWidget();
                if (help->isVisible() && modal && modal->isVisible())
                    adoptBy(help, modal);
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_owner;
};

ModalHelpKeeper& keeper()
{
    static auto* keeper = new ModalHelpKeeper(qApp);
    return *keeper;
}

// The window the user asked from: the modal dialog in front, else the active window.
QWidget* openerWindow(const QWidget* help)
{
    QWidget* opener = QApplication::activeModalWidget();
    if (!opener)
        opener = QApplication::activeWindow();
    return opener && opener != help && opener->isVisible() ? opener : nullptr;
}

// Places the help window beside the opener; returns where its frame should be.
QRect placeBeside(QTextBrowser* help, const QWidget* opener)
{
    const QScreen* screen = opener->screen() ? opener->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return help->frameGeometry();
    const QRect frame = help->frameGeometry(), inside = help->geometry();
    const QSize frameExtra = frame.size() - inside.size();
    const QRect place = helpFrameBeside(opener->frameGeometry(), screen->availableGeometry(),
                                        HelpSize + frameExtra, HelpMinimumWidth);
    help->setGeometry(
        QRect(place.topLeft() + (inside.topLeft() - frame.topLeft()), place.size() - frameExtra));
    return place;
}

} // namespace

QRect helpFrameBeside(const QRect& opener, const QRect& screen, const QSize& wanted, int minimumWidth)
{
    const QSize size = wanted.boundedTo(screen.size());
    const int roomRight = screen.right() - opener.right();
    const int roomLeft = opener.left() - screen.left();
    const bool right = roomRight >= size.width() || (roomLeft < size.width() && roomRight >= roomLeft);
    const int room = std::max(right ? roomRight : roomLeft, 0);
    const int width = std::clamp(room, std::min(minimumWidth, size.width()), size.width());
    const int x = right ? std::min(opener.right() + 1, screen.right() + 1 - width)
                        : std::max(opener.left() - width, screen.left());
    const int y = std::clamp(opener.top(), screen.top(), screen.bottom() + 1 - size.height());
    return {x, y, width, size.height()};
}

QTextBrowser* helpWindow()
{
    static QPointer<QTextBrowser> window;
    if (!window) {
        window = new QTextBrowser; // no parent: independent of the window that opened it
        window->setAttribute(Qt::WA_QuitOnClose, false);
        window->setWindowTitle(QStringLiteral("Gibomer - Pomoč"));
        window->setOpenExternalLinks(true);
        window->resize(HelpSize);
    }
    return window;
}

void ShowHelpTopic(const QString& topic)
{
    const QString page = (topic.isEmpty() ? QStringLiteral("Uvod") : topic) + QStringLiteral(".htm");
    QTextBrowser* window = helpWindow();
    window->setSearchPaths({HelpFilePath});
    const QString path = HelpFilePath + page;
    if (QFileInfo::exists(path))
        window->setSource(QUrl::fromLocalFile(path));
    else
        window->setHtml(
            QStringLiteral("<p>Stran pomoči <b>%1</b> ni nameščena.</p>").arg(page.toHtmlEscaped()));

    QWidget* opener = openerWindow(window);
    // A help window the user has put aside stays where it is.
    const bool place =
        opener && (!window->isVisible() || window->frameGeometry().intersects(opener->frameGeometry()));
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        keeper().adoptBy(window, modal);
    // Placed before it shows, so that it appears there; once more when showing
    // made its frame known.
    const QRect frame = place ? placeBeside(window, opener) : QRect();
    window->show();
    if (place && window->frameGeometry() != frame)
        placeBeside(window, opener);
    window->raise();
    window->activateWindow();
}

} // namespace gibomer
