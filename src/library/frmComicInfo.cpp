#include "library/frmComicInfo.h"

#include "Logging.h"
#include "catalogue/BackgroundWork.h"
#include "catalogue/Covers.h"
#include "catalogue/Pictures.h"
#include "catalogue/RegularFile.h"
#include "catalogue/modDB.h"
#include "catalogue/theComic.h"
#include "controls/FileDialogs.h"
#include "controls/FixedWindow.h"
#include "controls/GhostField.h"
#include "controls/GhostTextArea.h"
#include "controls/Prompt.h"
#include "controls/TextArea.h"
#include "controls/TolDBCanvas.h"
#include "controls/TolThumbnailPicture.h"
#include "controls/TolThumbnailView.h"
#include "library/frmAmazonCover.h"
#include "library/frmMain.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <limits>
#include <optional>

namespace {
constexpr int kCoverSide = 200;

// A placeholder field at its place: black text on white, its caption shown in the same black.
template <typename Field>
Field* ghostField(QWidget* window, const char* name, const QString& caption, const QRect& place)
{
    auto* field = new Field(window);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(place);
    TextArea::setBlackOnWhite(*field);
    field->Caption = caption;
    field->GhostHue = Qt::black;
    field->AutoGhost = false;
    return field;
}

// A field's content for a column that only content may change.
std::optional<QString> ifNotEmpty(const QString& content)
{
    if (content.isEmpty())
        return std::nullopt;
    return content;
}

// A new cover from a picture file: the cover written, or none (the old cover then stays).
struct CoverFromFile
{
    QImage cover;
    // When no cover was written, what the user is told, with the reason (never empty then).
    QString failure;
};

// Why a picture file that did not open as a regular file gives no cover.
QString whyNotOpened(const RegularFile& opened)
{
    if (opened.found() == RegularFile::Found::Nothing)
        return QStringLiteral("the file is gone");
    return opened.why();
}

// No cover from the file, for the reason given.
CoverFromFile unusable(const QString& file, const QString& why)
{
    qCInfo(lcLibrary) << "no cover from" << file << "-" << why;
    return {{}, QStringLiteral("\"%1\" cannot be used as a cover: %2").arg(QFileInfo(file).fileName(), why)};
}

// The picture file read at cover size, then written as the book's cover. The file is opened
// without waiting: a pipe at its name would hold the open until someone wrote to it, and the
// window with it, as the window waits for this with the user's input held.
CoverFromFile coverFromFile(const QString& file, int rowId)
{
    QFile source;
    const RegularFile opened = RegularFile::open(source, file);
    if (!opened.opened())
        return unusable(file, whyNotOpened(opened));
    QImageReader reader(&source);
    // Read whole, a camera's photo passes the reader's memory limit; read at the size the cover
    // takes, it costs little (a JPEG decoder shrinks the picture as it decodes it).
    const QSize full = reader.size();
    if (full.isValid())
        modDB::askScaledRead(reader, modDB::scaledPageSize(full, kCoverSide));
    const QImage picture = reader.read();
    if (picture.isNull())
        return unusable(file, reader.errorString());
    const QImage cover = modDB::ScaleComicPageTo(picture, kCoverSide);
    // Covers are kept as JPEG, the format every reader of the covers takes. A cover that cannot be
    // written (a full disk) leaves the old one, and the user is told why: without a word they would
    // take the old one for saved.
    const QString unsaved = modDB::coverWriteFailure(rowId, cover, "JPEG");
    if (!unsaved.isEmpty())
        return {{},
                QStringLiteral("The cover from \"%1\" could not be saved: %2")
                    .arg(QFileInfo(file).fileName(), unsaved)};
    return {cover, {}};
}
} // namespace

frmComicInfo* frmComicInfo::instance()
{
    static QPointer<frmComicInfo> window;
    return FixedWindow::instance(window, [] { return new frmComicInfo(frmMain::instance()); });
}

frmComicInfo::frmComicInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmComicInfo"));
    FixedWindow::setUp(*this, QStringLiteral("Book Info"), QSize(514, 274));
    // A dialog over the library window rather than a document window of its own.
    setWindowFlag(Qt::Dialog);
    setModal(true);
    createControls();
    orderTabStops();
    for (GhostField* field : {txtComicName, txtComicPublisher, txtComicIssueNumber, txtComicAuthor})
        field->Event_Open();
    txtComicNotes->Event_Open();
    Timer1->start();
    show();
}

void frmComicInfo::createControls()
{
    txtComicName =
        ghostField<GhostField>(this, "txtComicName", QStringLiteral("Book Name"), {232, 14, 262, 22});

    PushButton1 = FixedWindow::makeButton(this, "PushButton1", QStringLiteral("OK"), {414, 226, 80, 28});
    PushButton1->setDefault(true);
    connect(PushButton1, &QPushButton::clicked, this, &frmComicInfo::PushButton1_Action);

    txtComicPublisher =
        ghostField<GhostField>(this, "txtComicPublisher", QStringLiteral("Publisher"), {232, 48, 123, 22});
    txtComicIssueNumber = ghostField<GhostField>(this, "txtComicIssueNumber", QStringLiteral("Issue Number"),
                                                 {367, 48, 127, 22});
    txtComicNotes =
        ghostField<GhostTextArea>(this, "txtComicNotes", QStringLiteral("Notes"), {232, 82, 262, 132});
    txtComicNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtComicNotes->setTabChangesFocus(true);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &frmComicInfo::Timer1_Action);

    btnCoverFile =
        FixedWindow::makeButton(this, "btnCoverFile", QStringLiteral("Image From File"), {20, 226, 125, 28});
    connect(btnCoverFile, &QPushButton::clicked, this, &frmComicInfo::btnCoverFile_Action);

    txtComicAuthor =
        ghostField<GhostField>(this, "txtComicAuthor", QStringLiteral("Author"), {-3, -62, 247, 22});

    // A stored detail of any length comes back whole, and goes back whole.
    for (GhostField* field : {txtComicName, txtComicPublisher, txtComicIssueNumber, txtComicAuthor})
        field->setMaxLength(std::numeric_limits<int>::max());

    btnCoverAmazon = FixedWindow::makeButton(this, "btnCoverAmazon", QStringLiteral("Image From Amazon"),
                                             {-3, 378, 153, 28});
    btnCoverAmazon->setEnabled(false);
    connect(btnCoverAmazon, &QPushButton::clicked, this, &frmComicInfo::btnCoverAmazon_Action);

    createPages();

    btnCancel = FixedWindow::makeButton(this, "btnCancel", QStringLiteral("Cancel"), {322, 226, 80, 28});
    connect(btnCancel, &QPushButton::clicked, this, &frmComicInfo::btnCancel_Action);

    // Return always presses OK, whichever button has the focus.
    for (QPushButton* button : {btnCoverFile, btnCoverAmazon, btnCancel})
        button->setAutoDefault(false);
}

// The cover canvas on page 0 and the several-books text on page 1; places inside the panel are
// the window's less the panel's own.
void frmComicInfo::createPages()
{
    pageImage = new QStackedWidget(this);
    pageImage->setObjectName(QStringLiteral("pageImage"));
    pageImage->setGeometry(0, 4, 227, 217);

    auto* coverPage = new QWidget(pageImage);
    canThumb = new TolDBCanvas(coverPage);
    canThumb->setObjectName(QStringLiteral("canThumb"));
    canThumb->setGeometry(13, 10, kCoverSide, kCoverSide);
    canThumb->onPaint = [this](QPainter& g) { canThumb_Paint(g); };
    pageImage->addWidget(coverPage);

    auto* textPage = new QWidget(pageImage);
    StaticText1 = new QLabel(
        QStringLiteral(
            "Multiple books are selected.  Any changes you make here will be applied to all books."),
        textPage);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setGeometry(20, 10, 200, 161);
    StaticText1->setTextFormat(Qt::PlainText);
    StaticText1->setWordWrap(true);
    StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette black = StaticText1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    StaticText1->setPalette(black);
    pageImage->addWidget(textPage);
    pageImage->setCurrentIndex(0);
    canThumb->Event_Open();
}

void frmComicInfo::orderTabStops()
{
    QWidget* const order[] = {txtComicName, txtComicPublisher, txtComicIssueNumber, txtComicNotes,
                              PushButton1,  btnCoverFile,      txtComicAuthor,      btnCoverAmazon,
                              pageImage,    btnCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

TolThumbnailView* frmComicInfo::grid()
{
    return frmMain::instance()->theThumbnailView;
}

// ---- The start and the fields

void frmComicInfo::Timer1_Action()
{
    m_started = true;
    const QList<int> selected = grid()->SelectedThumbs();
    if (selected.isEmpty()) {
        close();
        return;
    }
    if (selected.size() == 1) {
        RefreshInfo(selected.first());
        return;
    }
    pageImage->setCurrentIndex(1);
    txtComicName->setEnabled(false);
}

void frmComicInfo::RefreshInfo(int index)
{
    const auto item = grid()->ThumbnailPictureAtIndex(index);
    if (!item)
        return;
    if (const auto comic = modDB::ReturnTheComicFromRowIDWithoutPages(item->dbRowID)) {
        // Blank details show the placeholder; a name is shown whatever it holds.
        if (!comic->Issue.trimmed().isEmpty())
            txtComicIssueNumber->setContent(comic->Issue);
        if (!comic->Name.isEmpty()) {
            txtComicName->setContent(comic->Name);
            txtComicName->selectAll();
        }
        if (!comic->Notes.trimmed().isEmpty())
            txtComicNotes->setContent(comic->Notes);
        if (!comic->Publisher.trimmed().isEmpty())
            txtComicPublisher->setContent(comic->Publisher);
    }
    m_cover = item->Picture();
    // Centred, the odd pixel of a free strip going below or right of the picture.
    m_coverAt =
        QPoint((canThumb->width() - m_cover.width()) / 2, (canThumb->height() - m_cover.height()) / 2);
    canThumb->Redraw();
}

void frmComicInfo::canThumb_Paint(QPainter& g)
{
    if (!m_cover.isNull())
        g.drawImage(m_coverAt, m_cover);
}

// ---- OK and Cancel

void frmComicInfo::PushButton1_Action()
{
    // Before the start the fields hold nothing of the books: storing them would blank them.
    if (!m_started)
        return;
    const QList<int> selected = grid()->SelectedThumbs();
    if (selected.isEmpty()) {
        close();
        return;
    }
    if (selected.size() == 1) {
        SaveBookInfo(selected.first());
        return;
    }
    for (const int index : selected)
        SaveBookInfoForMultiple(index);
    close();
}

void frmComicInfo::SaveBookInfo(int index)
{
    TolThumbnailView* view = grid();
    if (const auto item = view->ThumbnailPictureAtIndex(index)) {
        const QString name = txtComicName->content();
        // A write that fails is logged with its reason by the catalogue; the editor says nothing, and
        // the grid keeps the name the library holds.
        if (modDB::UpdateComicDetails(item->dbRowID,
                                      {name, txtComicIssueNumber->content(), txtComicPublisher->content(),
                                       txtComicNotes->content()}))
            item->Name = name;
    }
    view->setSuspendDrawing(false);
    close();
}

void frmComicInfo::SaveBookInfoForMultiple(int index)
{
    TolThumbnailView* view = grid();
    if (const auto item = view->ThumbnailPictureAtIndex(index)) {
        modDB::UpdateComicDetails(item->dbRowID, {std::nullopt, ifNotEmpty(txtComicIssueNumber->content()),
                                                  ifNotEmpty(txtComicPublisher->content()),
                                                  ifNotEmpty(txtComicNotes->content())});
    }
    view->setSuspendDrawing(false);
}

void frmComicInfo::btnCancel_Action()
{
    close();
}

// Escape presses Cancel, which closes the editor as Qt's own rejection would, writing nothing.
void frmComicInfo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Covers

// With several books selected the cover goes to one book only: the one the grid last reported
// selected, for which the editor was opened.
void frmComicInfo::btnCoverFile_Action()
{
    const QString file =
        FileDialogs::chooseFile(QStringLiteral("image/jpeg;image/png"),
                                {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")});
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    const auto target = grid()->ThumbnailPictureAtIndex(frmMain::instance()->DisplayedThumbID);
    if (!target)
        return;
    const int rowId = target->dbRowID;
    // The file is read and the cover written away from the user-interface thread, which lets
    // timers run meanwhile.
    QPointer<frmComicInfo> self(this);
    const CoverFromFile made = BackgroundWork::run([file, rowId] { return coverFromFile(file, rowId); });
    // Nothing shows a cover that was not stored: the grid would lose it at its next fill.
    if (!made.failure.isEmpty()) {
        Prompt::show(made.failure);
        return;
    }
    const QImage cover = made.cover;
    target->setPicture(cover);
    if (!self)
        return;
    // The new cover replaces the centred one, drawn from the canvas's corner.
    m_cover = QImage();
    canThumb->setBackdrop(cover);
}

void frmComicInfo::btnCoverAmazon_Action()
{
    frmAmazonCover* window = frmAmazonCover::instance();
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
}
