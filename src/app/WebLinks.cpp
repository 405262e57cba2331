/*
 * Supplies the two web links that the About and welcome windows show and builds their link labels;
 * both windows fetch a link from here again when it is clicked, so caption and address live in one
 * place.
 */
#include "app/WebLinks.h"

#include "controls/FixedWindow.h"
#include "controls/TolLinkLabel.h"
#include "controls/UrlOpener.h"

namespace WebLinks {

WebLink programSite()
{
    return {QStringLiteral("example.org/quarvel"), QUrl(QStringLiteral("https://example.org/quarvel"))};
}

WebLink developmentLog()
{
    return {QStringLiteral("Quarvel Development Log"),
            QUrl(QStringLiteral("https://example.org/quarvel/devlog"))};
}

TolLinkLabel* makeLinkLabel(QWidget* window, const char* name, const WebLink& link, const QRect& place,
                            Qt::Alignment alignment)
{
    auto* label = new TolLinkLabel(link.caption, window);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    // Vertical centring is always added to the caller's horizontal alignment.
    label->setAlignment(alignment | Qt::AlignVCenter);
    FixedWindow::setTextSize(*label, 12);
    label->setTextColor(QColor(0, 0, 0));
    label->Event_Open();
    return label;
}

void open(const WebLink& link)
{
    UrlOpener::open(link.address);
}

} // namespace WebLinks
