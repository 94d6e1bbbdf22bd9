/*
 * Holds the thumbnail strip's entries as owned heap objects, one per file in strip order. A mutex
 * guards setFiles, clear, takeRequests and onImageLoaded. setFiles rebuilds the entries only when
 * the file sequence or folder changes, and carries size, state and picture over from old entries
 * that match. takeRequests then hands out the entries still waiting, and onImageLoaded records
 * each result. first, next and at walk the entries with one shared cursor, which clear resets to
 * 0.
 */
#include "viewer/panels/thumbnail_list.h"

#include <QMutexLocker>

// The placeholders come from the viewer's resources, which a static
// library has to register itself.
static void InitThumbnailResources() { Q_INIT_RESOURCE(viewer); }

CThumbnailList::CThumbnailList(QObject* parent) : QObject(parent) {
    // The resources must be registered before the two placeholders are read from their ":/" paths,
    // or those images would come out null.
    InitThumbnailResources();
    m_loadingPicture = QImage(QStringLiteral(":/Icons/Thumbnail_Loading.png"));
    m_failedPicture = QImage(QStringLiteral(":/Icons/Thumbnail_LoadingFailed.png"));
}

CThumbnailList::~CThumbnailList() { clear(); }

bool CThumbnailList::setFiles(const QString& folder, const QString& currentFile, const QStringList& files,
                              int& currentRow) {
    QMutexLocker lock(&m_mutex);
    currentRow = 0;
    // Unchanged means the same count and, row by row, the same file name in the same folder; the
    // same files in another order are rebuilt.
    bool unchanged = m_entries.size() == files.size();
    for (int i = 0; unchanged && i < files.size(); ++i)
        unchanged = m_entries[i]->fileName == files[i] && m_entries[i]->folder == folder;
    if (unchanged) {
        for (int i = 0; i < m_entries.size(); ++i) {
            m_entries[i]->current = m_entries[i]->fileName == currentFile;
            // Later matches overwrite earlier ones, so with rows a, b, a and current file a,
            // currentRow ends at 2.
            if (m_entries[i]->current) currentRow = i;
        }
        return false;
    }

    QList<CThumbnailInfo*> old;
    // The old entries stay alive until the new list is complete, so their size, state and picture
    // can still be copied.
    old.swap(m_entries);
    for (int i = 0; i < files.size(); ++i) {
        const bool current = files[i] == currentFile;
        if (current) currentRow = i;
        auto* entry = new CThumbnailInfo(m_loadingPicture, folder, files[i], current);
        // Only the first old entry that matches folder and name lends its values; a file not shown
        // before keeps the loading picture and the state the constructor gives it.
        for (const CThumbnailInfo* previous : old) {
            if (!previous->matches(folder, files[i])) continue;
            entry->size = previous->size;
            entry->state = previous->state;
            entry->picture = previous->picture;
            break;
        }
        m_entries.append(entry);
    }
    qDeleteAll(old);
    return true;
}

void CThumbnailList::clear() {
    QMutexLocker lock(&m_mutex);
    qDeleteAll(m_entries);
    m_entries.clear();
    m_cursor = 0;
}

void CThumbnailList::takeRequests(const QString& folder, const QStringList& files, QStringList& toLoad) {
    QMutexLocker lock(&m_mutex);
    toLoad.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        CThumbnailInfo* entry = m_entries[i];
        // Only waiting entries are handed out, and each becomes requested, so a second call with
        // no new waiting entries returns an empty list.
        if (entry->state != CThumbnailInfo::kWaiting) continue;
        entry->state = CThumbnailInfo::kRequested;
        // With an empty folder the rows and `files` are paired by position; a row beyond the end
        // of `files` falls back to its own file name.
        toLoad.append(folder.isEmpty() && i < files.size() ? files[i] : entry->fileName);
    }
}

void CThumbnailList::onImageLoaded(const QString& fileName, bool ok, const QSize& size,
                                   const QImage& picture) {
    QMutexLocker lock(&m_mutex);
    for (CThumbnailInfo* entry : m_entries) {
        // Matching is by file name alone and stops at the first hit, so a name shown in two rows
        // updates only the upper one; a failed load keeps the previous size.
        if (entry->fileName != fileName) continue;
        if (ok) {
            entry->state = CThumbnailInfo::kLoaded;
            entry->size = size;
            entry->picture = picture;
        } else {
            entry->state = CThumbnailInfo::kFailed;
            entry->picture = m_failedPicture;
        }
        return;
    }
}

CThumbnailInfo* CThumbnailList::at(bool& atEnd) {
    // A negative cursor or one at or past the count yields null with atEnd true instead of an
    // out-of-range index.
    atEnd = m_cursor < 0 || m_cursor >= m_entries.size();
    return atEnd ? nullptr : m_entries[m_cursor];
}

CThumbnailInfo* CThumbnailList::first(bool& atEnd) {
    m_cursor = 0;
    return at(atEnd);
}

CThumbnailInfo* CThumbnailList::next(bool& atEnd) {
    // The cursor stops at the count, so repeated next calls past the end keep returning null with
    // atEnd set.
    if (m_cursor < m_entries.size()) ++m_cursor;
    return at(atEnd);
}

bool CThumbnailList::fileNameAt(int row, QString& fileName) const {
    if (row < 0 || row >= m_entries.size()) {
        fileName.clear();
        return false;
    }
    fileName = m_entries[row]->fileName;
    return true;
}
