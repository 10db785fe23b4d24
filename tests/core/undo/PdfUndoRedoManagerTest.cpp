// The undo history: stack order, composites, commands that did nothing, and the undo exports.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/FolvaneDocumentApi.h"
#include "api/FolvaneUndoApi.h"
#include "api/PdfUndoInfo.h"
#include "document/PdfDocument.h"
#include "undo/PdfCompositeUndoRedoCmd.h"
#include "undo/PdfUndoRedoManager.h"

using folvane::PdfCompositeUndoRedoCmd;
using folvane::PdfUndoRedoManager;

namespace {

// Records every call in a shared log; `works` false makes it a command whose target is gone.
class LogCmd : public folvane::PdfUndoRedoCmd {
public:
    LogCmd(std::string name, std::vector<std::string>& log, bool works = true)
        : LogCmd(std::move(name), log, works, works) {}
    LogCmd(std::string name, std::vector<std::string>& log, bool undoWorks, bool redoWorks)
        : m_name(std::move(name)), m_log(log), m_undoWorks(undoWorks), m_redoWorks(redoWorks) {}
    ~LogCmd() override { m_log.push_back("~" + m_name); }
    int Undo() override { m_log.push_back("u" + m_name); return m_undoWorks ? 1 : 0; }
    int Redo() override { m_log.push_back("r" + m_name); return m_redoWorks ? 1 : 0; }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    bool m_undoWorks;
    bool m_redoWorks;
};

using Log = std::vector<std::string>;

} // namespace

TEST(PdfUndoRedoManager, PushAfterUndoDropsTheRedoStack)
{
    Log log;
    {
        PdfUndoRedoManager m;
        m.Push(new LogCmd("A", log));
        m.Push(new LogCmd("B", log));
        EXPECT_EQ(1, m.Undo());
        m.Push(new LogCmd("C", log));
        EXPECT_FALSE(m.CanRedo());
        EXPECT_EQ(1, m.Undo());
        EXPECT_EQ(1, m.Undo());
        EXPECT_EQ(0, m.Undo());
        EXPECT_EQ(1, m.Redo());
        EXPECT_EQ((Log{"uB", "~B", "uC", "uA", "rA"}), log);
        log.clear();
    }
    // Destruction deletes the undo stack, then the redo stack, newest first.
    EXPECT_EQ((Log{"~A", "~C"}), log);
}

// Three steps whose middle one is dead: its failed undo drops it, so the next undo reaches
// the step below, and redo only ever sees the live ones.
TEST(PdfUndoRedoManager, DeadStepIsDroppedSoTheStepBelowIsReached)
{
    Log log;
    PdfUndoRedoManager m;
    m.Push(new LogCmd("A", log));
    m.Push(new LogCmd("dead", log, false));
    m.Push(new LogCmd("C", log));
    EXPECT_EQ(1, m.Undo());
    EXPECT_EQ(0, m.Undo());
    EXPECT_EQ(1u, m.GetUndoCount());
    EXPECT_EQ(1, m.Undo());
    EXPECT_EQ(0, m.Undo());
    EXPECT_EQ(1, m.Redo());
    EXPECT_EQ(1, m.Redo());
    EXPECT_EQ(0, m.Redo());
    EXPECT_EQ(2u, m.GetUndoCount());
    EXPECT_EQ((Log{"uC", "udead", "~dead", "uA", "rA", "rC"}), log);

    // The same on the way forward: a redo that does nothing is dropped too.
    log.clear();
    PdfUndoRedoManager r;
    r.Push(new LogCmd("B", log));
    r.Push(new LogCmd("late", log, true, false));
    ASSERT_EQ(1, r.Undo());
    ASSERT_EQ(1, r.Undo());
    EXPECT_EQ(1, r.Redo());
    EXPECT_EQ(0, r.Redo());
    EXPECT_FALSE(r.CanRedo());
    EXPECT_EQ(1u, r.GetUndoCount());
    r.Clear();
    EXPECT_EQ((Log{"ulate", "uB", "rB", "rlate", "~late", "~B"}), log);
}

namespace {

// Throws from the chosen direction, after logging the call.
class ThrowCmd : public folvane::PdfUndoRedoCmd {
public:
    ThrowCmd(std::string name, std::vector<std::string>& log, bool onUndo)
        : m_name(std::move(name)), m_log(log), m_onUndo(onUndo) {}
    ~ThrowCmd() override { m_log.push_back("~" + m_name); }
    int Undo() override { return Call("u", m_onUndo); }
    int Redo() override { return Call("r", !m_onUndo); }

private:
    int Call(const char* what, bool fail)
    {
        m_log.push_back(what + m_name);
        if (fail)
            throw std::runtime_error("command failed");
        return 1;
    }
    std::string m_name;
    std::vector<std::string>& m_log;
    bool m_onUndo;
};

} // namespace

TEST(PdfUndoRedoManager, ThrowingCommandsLeaveTheHistory)
{
    Log log;
    PdfUndoRedoManager m;
    m.Push(new LogCmd("A", log));
    m.Push(new ThrowCmd("T", log, true));
    EXPECT_EQ(0, m.Undo());
    EXPECT_EQ(1u, m.GetUndoCount());
    EXPECT_EQ(1, m.Undo());

    // A composite whose middle child throws: the other children still run, and the step
    // leaves the history instead of staying on top.
    auto* composite = new PdfCompositeUndoRedoCmd();
    composite->Append(new LogCmd("1", log));
    composite->Append(new ThrowCmd("2", log, true));
    composite->Append(new LogCmd("3", log));
    m.Push(new LogCmd("B", log));
    m.Push(composite);
    EXPECT_EQ(0, m.Undo());
    EXPECT_EQ(1u, m.GetUndoCount());
    EXPECT_EQ(0u, m.GetRedoCount());
    EXPECT_EQ(1, m.Undo());
    EXPECT_EQ((Log{"uT", "~T", "uA", "~A", "u3", "u2", "u1", "~1", "~2", "~3", "uB"}), log);

    // Throwing on redo drops the step from the redo stack the same way.
    m.Clear();
    log.clear();
    m.Push(new ThrowCmd("R", log, false));
    ASSERT_EQ(1, m.Undo());
    EXPECT_EQ(0, m.Redo());
    EXPECT_FALSE(m.CanRedo());
    EXPECT_FALSE(m.CanUndo());
    EXPECT_EQ((Log{"uR", "rR", "~R"}), log);
}

TEST(PdfUndoRedoManager, CompositeOrderAndResults)
{
    Log log;
    auto* composite = new PdfCompositeUndoRedoCmd();
    composite->Append(new LogCmd("1", log));
    composite->Append(nullptr);
    composite->Append(new LogCmd("2", log, false));
    composite->Append(new LogCmd("3", log));
    EXPECT_EQ(3u, composite->GetCount());
    EXPECT_EQ(1, composite->Undo());
    EXPECT_EQ(1, composite->Redo());
    delete composite;
    EXPECT_EQ((Log{"u3", "u2", "u1", "r1", "r2", "r3", "~1", "~2", "~3"}), log);

    PdfCompositeUndoRedoCmd empty;
    EXPECT_EQ(1, empty.Undo());
    EXPECT_EQ(1, empty.Redo());

    // Every child did nothing: the step did nothing.
    log.clear();
    PdfCompositeUndoRedoCmd dead;
    dead.Append(new LogCmd("x", log, false));
    EXPECT_EQ(0, dead.Undo());
}

TEST(FolvaneApiUndo, ExportsFollowTheHistory)
{
    Log log;
    FOLVANE_SIZE_s size{100, 100};
    folvane_document doc = FOLVANE_NewDoc(&size, 1, nullptr);
    ASSERT_NE(nullptr, doc);
    PdfUndoRedoManager* m = reinterpret_cast<folvane::PdfDocument*>(doc)->GetUndoRedoManager();
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(0, FOLVANE_CanUndo(doc));
    EXPECT_EQ(nullptr, FOLVANE_Undo(doc));
    EXPECT_EQ(nullptr, FOLVANE_Redo(doc));

    // An empty composite undoes, reports nothing, and moves to the redo stack.
    m->Push(new PdfCompositeUndoRedoCmd());
    EXPECT_EQ(nullptr, FOLVANE_Undo(doc));
    EXPECT_EQ(0, FOLVANE_CanUndo(doc));
    EXPECT_EQ(1, FOLVANE_CanRedo(doc));

    // A new step empties the redo stack.
    m->Push(new LogCmd("A", log));
    EXPECT_EQ(1, FOLVANE_CanUndo(doc));
    EXPECT_EQ(0, FOLVANE_CanRedo(doc));

    // A step that did nothing: no info, and it leaves the history, so the next undo reaches A.
    m->Push(new LogCmd("gone", log, false));
    EXPECT_EQ(nullptr, FOLVANE_Undo(doc));
    EXPECT_EQ(1u, m->GetUndoCount());
    EXPECT_EQ(0, FOLVANE_CanRedo(doc));
    EXPECT_EQ(nullptr, FOLVANE_Undo(doc));
    EXPECT_EQ(0, FOLVANE_CanUndo(doc));
    EXPECT_EQ(1, FOLVANE_CanRedo(doc));

    FOLVANE_ClearUndo(doc);
    EXPECT_EQ(0, FOLVANE_CanRedo(doc));
    FOLVANE_CloseDoc(doc);
    EXPECT_EQ((Log{"ugone", "~gone", "uA", "~A"}), log);
}

TEST(FolvaneApiUndo, SameGranularityKeepsTheHistory)
{
    Log log;
    FOLVANE_SIZE_s size{100, 100};
    folvane_document doc = FOLVANE_NewDoc(&size, 1, nullptr);
    ASSERT_NE(nullptr, doc);
    auto* d = reinterpret_cast<folvane::PdfDocument*>(doc);
    d->GetUndoRedoManager()->Push(new LogCmd("A", log));
    d->SetTextBlockGranularity(0);
    EXPECT_EQ(1, FOLVANE_CanUndo(doc));
    d->SetTextBlockGranularity(3);
    EXPECT_EQ(0, FOLVANE_CanUndo(doc));
    FOLVANE_CloseDoc(doc);
}

TEST(FolvaneApiUndo, InfoGettersAreSizeFirst)
{
    auto* info = new folvane::PdfUndoInfo();
    info->target = 8;
    info->operation = 2;
    info->outlineIds[8] = 42;
    info->pages.resize(2);
    info->pages[1].objNum = 7;
    info->objects.resize(1);
    info->objects[0].objectId.objNum = 11;
    auto handle = reinterpret_cast<folvane_undo_info>(info);

    int32_t v = -1;
    EXPECT_EQ(1, FOLVANE_GetUndoOpTarget(handle, &v));
    EXPECT_EQ(8, v);
    EXPECT_EQ(1, FOLVANE_GetUndoOpType(handle, &v));
    EXPECT_EQ(2, v);
    EXPECT_EQ(1, FOLVANE_GetUndoOpType(handle, nullptr));
    FOLVANE_UNDO_OUTLINE_INFO_s outline{};
    EXPECT_EQ(1, FOLVANE_GetUndoOutlineInfo(handle, &outline));
    EXPECT_EQ(42, outline.ids[8]);

    FOLVANE_UNDO_PAGE_INFO_s pages[2] = {};
    pages[0].objNum = -5;
    EXPECT_EQ(2u, FOLVANE_GetUndoPageInfoList(handle, pages, 1));
    EXPECT_EQ(-5, pages[0].objNum);
    EXPECT_EQ(2u, FOLVANE_GetUndoPageInfoList(handle, pages, 2));
    EXPECT_EQ(7, pages[1].objNum);
    FOLVANE_UNDO_OBJECT_INFO_s objects[1] = {};
    EXPECT_EQ(1u, FOLVANE_GetUndoObjectInfoList(handle, nullptr, 5));
    EXPECT_EQ(1u, FOLVANE_GetUndoObjectInfoList(handle, objects, 1));
    EXPECT_EQ(11, objects[0].objectId.objNum);
    FOLVANE_DestroyUndoInfo(handle);
    FOLVANE_DestroyUndoInfo(nullptr);
}
