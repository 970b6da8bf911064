#include "ui/style.h"

#include "ui/artwork.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QFontDatabase>

namespace tarnwell {

bool ownSymbols()
{
    // Without a theme of the desktop's own (hicolor is only the shared fallback, and holds no
    // dialog symbols) a search would find nothing, slowly.
    const QString theme = QIcon::themeName();
    return theme.isEmpty() || theme == QLatin1String("hicolor");
}

QIcon Style::standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const
{
    using artwork::Symbol;
    const auto themed = [&](const char *name, Symbol fallback) {
        const QIcon icon = ownSymbols() ? QIcon() : QIcon::fromTheme(QLatin1StringView(name));
        return icon.isNull() ? artwork::symbol(fallback) : icon;
    };
    switch (which) {
    case SP_MessageBoxCritical: return themed("dialog-error", Symbol::Critical);
    case SP_MessageBoxQuestion: return themed("dialog-question", Symbol::Question);
    case SP_MessageBoxWarning: return themed("dialog-warning", Symbol::Exclamation);
    case SP_MessageBoxInformation: return themed("dialog-information", Symbol::Information);
    default: return QProxyStyle::standardIcon(which, option, widget);
    }
}

namespace {

// Windows without MS Sans Serif in either form (Wine, some stripped-down systems) gets the face
// the Linux window uses, carried in the program.
void windowsFonts()
{
#if defined(Q_OS_WIN)
    if (QFontDatabase::hasFamily(QStringLiteral("Microsoft Sans Serif"))
        || QFontDatabase::hasFamily(QStringLiteral("MS Sans Serif")))
        return;
    for (const char *face : { "Regular", "Bold", "Italic", "BoldItalic" })
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/LiberationSans-%1.ttf").arg(QLatin1StringView(face)));
#endif
}

} // namespace

void prepareApplication()
{
    static const bool prepared = [] {
        windowsFonts();
        QApplication::setStyle(new Style);
        installAccessibility();
        // A steady text cursor: the window then has no timer of its own and sleeps while idle,
        // and nothing blinks at the user.
        QApplication::setCursorFlashTime(0);
        // Every text of the window is in this family; as the default it is the only one loaded.
        QApplication::setFont(artwork::sansFont(11));
        return true;
    }();
    Q_UNUSED(prepared);
}

} // namespace tarnwell
