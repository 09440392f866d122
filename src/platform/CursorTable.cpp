/*
 * Maps cursor ids to animated cursors loaded from .ani files under the program folder, with one
 * owner per id in an array indexed by id. kFiles holds the relative names and slot 0 is null, so
 * an id indexes both arrays directly. Show keeps a widget on at most one of these cursors by
 * stopping every other cursor that shows it.
 */
#include "platform/CursorTable.h"

#include <QDir>
#include <QWidget>

namespace {

const char* const kFiles[CursorId::Last + 1] = {
    nullptr,
    "img/hand.ani",
    "img/grab.ani",
    "img/pointer.ani",
    "img/down.ani",
    "img/handExtend.ani",
    "img/grabExtend.ani",
    "img/handRotate.ani",
    "img/grabRotate.ani",
    "img/handMove.ani",
    "img/grabMove.ani",
    "img/handRelative.ani",
    "img/grabRelative.ani",
    "img/pointerPlus.ani",
    "img/downPlus.ani",
    "img/handLink.ani",
    "img/grabLink.ani",
};

bool validId(int id)
{
    return id >= CursorId::First && id <= CursorId::Last;
}

} // namespace

QString TCursorTable::FileName(int id)
{
    return validId(id) ? QString::fromLatin1(kFiles[id]) : QString();
}

int TCursorTable::Load(const QString& programDir, QStringList* errors)
{
    int loaded = 0;
    const QDir dir(programDir);
    for (int id = CursorId::First; id <= CursorId::Last; ++id) {
        QString error;
        // A failed load stores null in the slot, replacing any cursor it held before, so loading
        // again drops the cursor of a file that has since gone.
        cursors_[static_cast<size_t>(id)] = TAnimatedCursor::FromFile(dir.filePath(FileName(id)), &error);
        if (cursors_[static_cast<size_t>(id)])
            ++loaded;
        else if (errors)
            errors->append(error);
    }
    return loaded;
}

TAnimatedCursor* TCursorTable::Cursor(int id) const
{
    return validId(id) ? cursors_[static_cast<size_t>(id)].get() : nullptr;
}

void TCursorTable::Show(QWidget* widget, int id)
{
    if (!widget) return;
    TAnimatedCursor* wanted = Cursor(id);
    for (int other = CursorId::First; other <= CursorId::Last; ++other) {
        TAnimatedCursor* c = cursors_[static_cast<size_t>(other)].get();
        // Without this, the old cursor's timer would keep setting its own frames on the widget
        // over the new one.
        if (c && c != wanted && c->IsShownOn(widget)) c->StopOn(widget);
    }
    if (wanted)
        wanted->ShowOn(widget);
    else
        widget->unsetCursor();
}

void TCursorTable::ShowScreenWide(int id)
{
    TOverrideCursor::Show(Cursor(id));
}
