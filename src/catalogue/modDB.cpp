#include "catalogue/modDB.h"

#include "controls/Prompt.h"
#include "library/frmMain.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QSqlQuery>
#include <QStandardPaths>

namespace modDB {

namespace {

const QString kDatabaseName = QStringLiteral("TolDB.tdb");

// The platform's per-user application-data folder, for the sections that keep the data folder
// there.
QString applicationDataFolder(Platform platform)
{
    if (platform == Platform::MacOSX)
        return QDir::homePath() + QStringLiteral("/Library/Application Support");
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString databasePath()
{
    return QDir(QuarvelFolder()).filePath(kDatabaseName);
}

void connectTo(const QString& path)
{
    TheDB() = QSqlDatabase::contains(QStringLiteral("TheDB"))
                  ? QSqlDatabase::database(QStringLiteral("TheDB"), false)
                  : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("TheDB"));
    TheDB().close();
    TheDB().setDatabaseName(path);
    TheDB().open();
}

// Keeps the noted row selected after a refill, or row 0 when the list has become shorter.
void selectNotedRow(QListWidget* list, int noted)
{
    list->setCurrentRow(noted < list->count() ? noted : 0);
}

void addRow(QListWidget* list, const QString& text, int rowId)
{
    auto* item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, rowId);
}

} // namespace

QSqlDatabase& TheDB()
{
    static QSqlDatabase db;
    return db;
}

QString QuarvelFolder(Platform platform)
{
    const bool inHome = platform == Platform::Linux;
    const QString parent = inHome ? QDir::homePath() : applicationDataFolder(platform);
    const QString folder =
        QDir(parent).filePath(inHome ? QStringLiteral(".Quarvel") : QStringLiteral("Quarvel"));
    if (!QFileInfo::exists(folder))
        QDir(parent).mkdir(QFileInfo(folder).fileName()); // a failure shows later, where the folder is used
    return folder;
}

void InitDB()
{
    const QDir data(QuarvelFolder());
    for (const char* child : {"Temp", "Covers"}) {
        if (!data.exists(QLatin1String(child)))
            data.mkdir(QLatin1String(child));
    }
    if (!QFileInfo::exists(databasePath())) {
        CreateNewDB();
        return;
    }
    connectTo(databasePath());
    if (!TheDB().isOpen())
        Prompt::show(QStringLiteral("Database not connected"));
}

void CreateNewDB()
{
    connectTo(databasePath());
    if (!TheDB().isOpen())
        Prompt::show(QStringLiteral("Database not created"));
}

void RefreshCategoryListFromDB()
{
    QListWidget* list = frmMain::instance()->listCollections;
    const int noted = std::max(list->currentRow(), 0);
    list->clear();
    addRow(list, QStringLiteral("All Books"), 0);
    // Without a connection the query yields nothing and the list keeps only "All Books".
    QSqlQuery q(TheDB());
    if (TheDB().isOpen() && q.exec(QStringLiteral("select rowid, Name from Collections"))) {
        while (q.next())
            addRow(list, q.value(1).toString(), q.value(0).toInt());
    }
    selectNotedRow(list, noted);
}

void RefreshBookmarkListFromDB()
{
    QListWidget* list = frmMain::instance()->listBookmarks;
    const int noted = std::max(list->currentRow(), 0);
    list->clear();
    QSqlQuery q(TheDB());
    if (TheDB().isOpen() &&
        q.exec(QStringLiteral("select rowid, Name, FullPath from Comics WHERE BookMark > 0"))) {
        while (q.next()) {
            // Books whose file has gone are left out of the list, not removed from the library.
            if (QFileInfo(q.value(2).toString()).isFile())
                addRow(list, q.value(1).toString(), q.value(0).toInt());
        }
    }
    selectNotedRow(list, noted);
}

} // namespace modDB
