/*
 * Checks number-tree lookup on small trees written as PDF text, and on the page labels of a corpus
 * file. The helpers parse text into objects, reserve object numbers and fill them, so a test can
 * link nodes by reference before those nodes have content. Lookup must give the stored value or an
 * empty handle for a missing key, and it must end on trees that loop, share kids or run very deep.
 * Numbers have to be created before any text names them, and the document must outlive the handles
 * on it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include "FzDocTestSupport.h"
#include "TestLibDoc.h"
#include "fz/FzNumberTree.h"
#include "fz/FzObject.h"

using folvane::FzNumberTree;
using folvane::FzObject;

namespace {

// Release hands over the reference, so the caller owns the raw object: Parse gives it to a handle,
// SetObject drops it.
pdf_obj* ParseObject(const TestLibDoc& t, const std::string& text)
{
    return ParseTestObject(t.Get(), text).Release();
}

FzObject Parse(const TestLibDoc& t, const std::string& text)
{
    pdf_obj* obj = ParseObject(t, text);
    EXPECT_NE(obj, nullptr) << text;
    // With false the handle takes over the reference it is given; true would add one and leak the
    // parsed object.
    return FzObject(t.Get(), obj, false);
}

// Reserves a number without content, which lets two nodes name each other before either is
// written.
int NewObjectNumber(const TestLibDoc& t)
{
    int num = 0;
    fz_try(t.ctx()) { num = pdf_create_object(t.ctx(), t.doc()); }
    fz_catch(t.ctx()) { num = 0; }
    EXPECT_GT(num, 0);
    return num;
}

void SetObject(const TestLibDoc& t, int num, const std::string& text)
{
    pdf_obj* obj = ParseObject(t, text);
    ASSERT_NE(obj, nullptr) << text;
    fz_try(t.ctx()) { pdf_update_object(t.ctx(), t.doc(), num, obj); }
    // Runs whether or not the update throws, so the test's own reference is dropped exactly once;
    // the document holds its own.
    fz_always(t.ctx()) { pdf_drop_obj(t.ctx(), obj); }
    fz_catch(t.ctx()) { ADD_FAILURE() << "update " << num; }
}

std::string Ref(int num) { return std::to_string(num) + " 0 R"; }

std::string TextOf(const FzObject& value)
{
    std::vector<char> b = value.ToStringBytes();
    return std::string(b.begin(), b.end());
}

} // namespace

TEST(FzNumberTree, LeafLookups)
{
    TestLibDoc t;
    // A nullptr in found means an empty handle is expected. With Limits [20 40], keys 10 and 41
    // are in Nums yet must be missed, while 30 is found.
    struct Case { const char* tree; int key; const char* found; };
    const Case cases[] = {
        {"<< /Nums [0 (a) 5 (b) 10 (c)] >>", 0, "a"},
        {"<< /Nums [0 (a) 5 (b) 10 (c)] >>", 5, "b"},
        {"<< /Nums [0 (a) 5 (b) 10 (c)] >>", 10, "c"},
        {"<< /Nums [0 (a) 5 (b) 10 (c)] >>", 7, nullptr},  // the scan stops at 10
        {"<< /Nums [0 (a) 5 (b) 10 (c)] >>", 11, nullptr},
        {"<< /Nums [0 (a) 5 (b) 10 (c)] >>", -1, nullptr},
        {"<< /Nums [5 (b) 0 (a)] >>", 0, nullptr},         // out of order: stops at 5
        {"<< /Nums [5 (b) 0 (a)] >>", 5, "b"},
        {"<< /Nums [1 (a) 2] >>", 1, "a"},
        {"<< /Nums [1 (a) 2] >>", 2, nullptr},             // odd length: the last key has no value
        {"<< /Limits [0 5] /Nums [7 (s)] >>", 7, nullptr}, // the root's Limits count too
        {"<< /Nums 5 /Kids [<< /Nums [1 (k)] >>] >>", 1, "k"},
        {"<< /Type /Whatever >>", 1, nullptr},
        {"<< /Kids [ << /Limits [20 40] /Nums [10 (ten) 30 (thirty) 41 (x)] >> ] >>", 10, nullptr},
        {"<< /Kids [ << /Limits [20 40] /Nums [10 (ten) 30 (thirty) 41 (x)] >> ] >>", 41, nullptr},
        {"<< /Kids [ << /Limits [20 40] /Nums [10 (ten) 30 (thirty) 41 (x)] >> ] >>", 30, "thirty"},
        {"<< /Kids [ 5 (kid) null << /Nums [1 (one)] >> ] >>", 1, "one"},
        {"<< /Kids [ << /Nums [1 (one)] >> << /Nums [1 (two) 2 (b)] >> ] >>", 1, "one"},
        {"<< /Kids [ << /Nums [1 (one)] >> << /Nums [1 (two) 2 (b)] >> ] >>", 2, "b"},
    };
    for (const Case& c : cases) {
        FzObject root = Parse(t, c.tree);
        FzObject found = FzNumberTree::Lookup(root, c.key);
        if (c.found) {
            EXPECT_EQ(TextOf(found), c.found) << c.tree << " key " << c.key;
        } else {
            EXPECT_TRUE(found.IsEmpty()) << c.tree << " key " << c.key;
        }
        // An empty handle gives empty text, so this comparison also covers the misses.
        EXPECT_EQ(TextOf(FzNumberTree::LookupNode(root, c.key)), TextOf(found));
    }
    EXPECT_TRUE(FzNumberTree::Lookup(FzObject(), 0).IsEmpty());
}

TEST(FzNumberTree, ValuesComeBackAsStored)
{
    TestLibDoc t;
    const int label = NewObjectNumber(t);
    SetObject(t, label, "<< /S /D >>");
    // The parsed root is a temporary that dies with this statement, so the result has to hold the
    // value by itself.
    FzObject found = FzNumberTree::Lookup(Parse(t, "<< /Nums [0 " + Ref(label) + " 1 null] >>"), 0);
    EXPECT_TRUE(found.IsIndirect());
    EXPECT_EQ(found.GetObjectNumber(), label);
    EXPECT_EQ(found.DictGet("S").ToName(), "D");

    // A stored null is a value: the handle is not empty, unlike the one returned for a missing
    // key.
    FzObject null = FzNumberTree::Lookup(Parse(t, "<< /Nums [0 (a) 1 null] >>"), 1);
    EXPECT_FALSE(null.IsEmpty());
    EXPECT_TRUE(null.IsNull());
}

TEST(FzNumberTree, CyclicKidsTerminate)
{
    TestLibDoc t;
    // a -> b -> (a, c): b leads back to its parent before reaching the leaf.
    const int a = NewObjectNumber(t), b = NewObjectNumber(t), c = NewObjectNumber(t);
    SetObject(t, a, "<< /Kids [" + Ref(b) + "] >>");
    SetObject(t, b, "<< /Kids [" + Ref(a) + " " + Ref(c) + "] >>");
    SetObject(t, c, "<< /Nums [3 (three)] >>");
    FzObject root = FzObject::LoadObject(t.Get(), a, 0);
    ASSERT_TRUE(root.IsDict());
    EXPECT_EQ(TextOf(FzNumberTree::Lookup(root, 3)), "three");
    // A miss has to go through every reachable node, so it ends only if the way back to a is cut.
    EXPECT_TRUE(FzNumberTree::Lookup(root, 4).IsEmpty());

    const int self = NewObjectNumber(t);
    SetObject(t, self, "<< /Kids [" + Ref(self) + " " + Ref(self) + "] >>");
    EXPECT_TRUE(FzNumberTree::Lookup(FzObject::LoadObject(t.Get(), self, 0), 1).IsEmpty());
}

TEST(FzNumberTree, SharedKidsAreSearchedOnce)
{
    TestLibDoc t;
    // Every level names the next one twice: 2^40 paths, 41 nodes.
    const int levels = 40;
    std::vector<int> nums;
    for (int i = 0; i <= levels; ++i)
        nums.push_back(NewObjectNumber(t));
    for (int i = 0; i < levels; ++i)
        SetObject(t, nums[i], "<< /Kids [" + Ref(nums[i + 1]) + " " + Ref(nums[i + 1]) + "] >>");
    SetObject(t, nums[levels], "<< /Nums [1 (deep)] >>");
    FzObject root = FzObject::LoadObject(t.Get(), nums[0], 0);
    EXPECT_EQ(TextOf(FzNumberTree::Lookup(root, 1)), "deep");
    // The hit above can end on the first path down. This miss must exhaust the tree, which is
    // feasible only if a node already searched is skipped.
    EXPECT_TRUE(FzNumberTree::Lookup(root, 2).IsEmpty());
}

TEST(FzNumberTree, OverlyDeepChainEndsTheSearch)
{
    TestLibDoc t;
    const int levels = 1000;
    std::vector<int> nums;
    for (int i = 0; i <= levels; ++i)
        nums.push_back(NewObjectNumber(t));
    for (int i = 0; i < levels; ++i)
        SetObject(t, nums[i], "<< /Kids [" + Ref(nums[i + 1]) + "] >>");
    SetObject(t, nums[levels], "<< /Nums [1 (deep)] >>");
    // The key is present in the last node but lies beyond the depth limit, so the answer is empty.
    // The 40 levels of the previous test must stay within that limit.
    EXPECT_TRUE(FzNumberTree::Lookup(FzObject::LoadObject(t.Get(), nums[0], 0), 1).IsEmpty());
}

TEST(FzNumberTree, PageLabelsOfARealFile)
{
    TestLibDoc t(fzdoctest::CorpusFile("makeindex.pdf"));
    ASSERT_NE(t.doc(), nullptr);
    pdf_obj* labels = nullptr;
    fz_try(t.ctx())
    {
        // pdf_dict_getp returns a borrowed object; the extra reference taken here is the one the
        // root handle takes over below.
        labels = pdf_keep_obj(t.ctx(), pdf_dict_getp(t.ctx(), pdf_trailer(t.ctx(), t.doc()), "Root/PageLabels"));
    }
    fz_catch(t.ctx()) { labels = nullptr; }
    ASSERT_NE(labels, nullptr);
    FzObject root(t.Get(), labels, false);

    FzObject first = FzNumberTree::Lookup(root, 0);
    EXPECT_TRUE(first.IsIndirect());
    EXPECT_EQ(first.DictGet("S").ToName(), "D");
    EXPECT_TRUE(FzNumberTree::Lookup(root, 3).IsEmpty());
}
