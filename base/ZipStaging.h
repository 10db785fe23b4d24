#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace TRBase {

// A private folder beside an extraction's destination. The entries are written into tree();
// commit() then renames the tree into the destination's place when there was none, or moves
// its files into the existing destination one by one, putting back everything it moved or
// displaced when a step fails. Whatever is left of the staging folder goes with the object, and
// so do the destination's parent folders it made when nothing was committed.
class ZipStaging
{
public:
    ZipStaging() = default;
    ~ZipStaging();
    ZipStaging(const ZipStaging&) = delete;
    ZipStaging& operator=(const ZipStaging&) = delete;

    // Makes the staging folder; false when the destination is neither a folder nor missing,
    // or when the folders cannot be made.
    bool begin(const QString& destination);
    // The folder the destination will be, absolute (a link the caller named is resolved).
    const QString& destination() const { return mDestination; }
    bool destinationExisted() const { return mExisted; }
    QString tree() const;
    // Existing files are replaced when overwrite is set and kept otherwise; a link, or a file
    // where a folder goes (or the other way round), fails the whole commit.
    bool commit(bool overwrite);

private:
    struct Step
    {
        QString relative;   // below the tree and the destination, starting with "/"
        int displaced = -1; // the destination's own file, parked under this number
        bool movedIn = false;
    };

    bool mergeFolder(const QString& relative, bool overwrite, int depth);
    QString parked(int number) const;
    void rollBack();

    QString mDestination;
    QString mStage;
    QStringList mMadeParents; // deepest first
    QVector<Step> mSteps;
    int mParkedCount = 0;
    bool mExisted = false;
    bool mCommitted = false;
};

} // namespace TRBase
