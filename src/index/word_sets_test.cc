// The word sets of the main loop: the same answers as a plain set, whatever
// the hashes, including the worst case where every key has one hash.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <span>
#include <string>

#include "index/byte_set.h"
#include "index/entry_set.h"
#include "index/keyed_hash.h"
#include "one_hash.h"
#include "index/seen_words.h"

namespace wortreg {
namespace {

// Distinct words of the given length.
std::vector<std::string> RandomWords(size_t count, size_t length, uint32_t seed) {
  std::mt19937 random(seed);
  std::set<std::string> words;
  while (words.size() < count) {
    std::string word;
    for (size_t i = 0; i < length; ++i) word += static_cast<char>('a' + random() % 26);
    words.insert(word);
  }
  std::vector<std::string> out(words.begin(), words.end());
  std::shuffle(out.begin(), out.end(), random);
  return out;
}

// Inserts every word twice, interleaved: each is new exactly the first time.
template <class Set>
void ExpectEachWordNewOnce(Set& set, const std::vector<std::string>& words) {
  // The sets may read 32 bytes from a word's start.
  std::vector<std::string> padded;
  for (const std::string& word : words) padded.push_back(word + std::string(32, '\0'));
  auto view = [&](size_t i) { return std::string_view(padded[i].data(), words[i].size()); };
  for (size_t i = 0; i < words.size(); ++i) {
    ASSERT_TRUE(set.Insert(view(i))) << i;
    if (i % 3 == 0) {
      ASSERT_FALSE(set.Insert(view(i / 2))) << i;
    }
  }
  for (size_t i = 0; i < words.size(); ++i) ASSERT_FALSE(set.Insert(view(i)));
}

// A set that forgets calls every word new the first time and may call it
// new again later, but never calls a word met before that was not.
TEST(WordSetsTest, AForgettingSetNeverCallsANewWordMetBefore) {
  for (size_t length : {5, 16, 17, 32, 33}) {
    std::vector<std::string> words = RandomWords(6000, length, static_cast<uint32_t>(length));
    std::vector<std::string> padded;
    for (const std::string& word : words) padded.push_back(word + std::string(32, '\0'));
    auto view = [&](size_t i) { return std::string_view(padded[i].data(), words[i].size()); };
    SeenWords set(length, SeenWords::Forgetting{64});
    size_t again = 0;
    for (size_t i = 0; i < words.size(); ++i) {
      ASSERT_TRUE(set.Insert(view(i))) << length << " " << i;
      again += set.Insert(view(i / 2));  // Once met; new again if forgotten.
    }
    if (length <= 32) {
      EXPECT_GT(again, 0u) << length;
    } else {
      EXPECT_EQ(again, 0u) << length;  // Long words are not forgotten.
    }
  }
}

// A set that forgets forgets none of the words while they fit in three
// quarters of its slots. (More words than its cache of recent words holds,
// so that most are answered by its table.)
TEST(WordSetsTest, AForgettingSetKeepsTheWordsThatFit) {
  std::vector<std::string> words = RandomWords(30000, 12, 31);
  std::vector<std::string> padded;
  for (const std::string& word : words) padded.push_back(word + std::string(32, '\0'));
  SeenWords set(32, SeenWords::Forgetting{size_t{1} << 16});
  for (const std::string& word : padded) ASSERT_TRUE(set.Insert(std::string_view(word.data(), 12)));
  for (const std::string& word : padded) ASSERT_FALSE(set.Insert(std::string_view(word.data(), 12)));
}

// A hash of a word's first two bytes alone: words crowd a few homes in a
// small table, and spread as it grows.
struct FirstBytesHash {
  explicit FirstBytesHash(uint64_t) {}
  uint64_t operator()(std::string_view key) const {
    uint64_t b0 = key.size() > 0 ? static_cast<unsigned char>(key[0]) : 0;
    uint64_t b1 = key.size() > 1 ? static_cast<unsigned char>(key[1]) : 0;
    return b0 << 56 | b1 << 48;
  }
};

// Inserts each word twice, interleaved, as entries of a list the set asks
// for their keys: each is new exactly the first time.
template <class Set>
void ExpectEachEntryNewOnce(const std::vector<std::string>& words) {
  std::vector<std::string> list;
  Set set(7, [&](uint32_t entry) { return std::string_view(list.at(entry)); });
  for (size_t i = 0; i < words.size(); ++i) {
    ASSERT_TRUE(set.Insert(words[i], static_cast<uint32_t>(list.size()))) << i;
    list.push_back(words[i]);
    if (i % 3 == 0) {
      ASSERT_FALSE(set.Insert(words[i / 2], static_cast<uint32_t>(list.size()))) << i;
    }
  }
  for (const std::string& word : words) ASSERT_FALSE(set.Insert(word, static_cast<uint32_t>(list.size())));
  EXPECT_EQ(set.Count(), words.size());
}

// An entry set answers as a plain set whatever the hashes: keyed, with
// slots that keep 4 bits of it (the table grows by making the keys and
// hashing them again), crowded into a few homes (keys go to the overflow
// set and come back as the table grows), all one hash.
TEST(WordSetsTest, AnEntrySetAnswersAsAPlainSet) {
  ExpectEachEntryNewOnce<EntrySet>(RandomWords(20000, 9, 21));
  ExpectEachEntryNewOnce<BasicEntrySet<KeyedBytesHash, 4>>(RandomWords(20000, 9, 22));
  ExpectEachEntryNewOnce<BasicEntrySet<FirstBytesHash>>(RandomWords(20000, 9, 23));
  ExpectEachEntryNewOnce<BasicEntrySet<OneHash>>(RandomWords(2000, 9, 24));
}

TEST(WordSetsTest, AnswerAsAPlainSetWithTheKeyedHash) {
  std::vector<std::string> words = RandomWords(20000, 12, 1);
  ByteSet bytes(123);
  ExpectEachWordNewOnce(bytes, words);
  EXPECT_EQ(bytes.Count(), words.size());
  EXPECT_EQ(bytes.OverflowCount(), 0u);
  // Slots that keep 4 bits of the hash: beyond 16 slots the table grows by
  // hashing its keys again.
  BasicByteSet<KeyedBytesHash, 4> narrow(125);
  ExpectEachWordNewOnce(narrow, words);
  EXPECT_EQ(narrow.Count(), words.size());
  // Room made halfway, with keys in it already and more to come.
  ByteSet reserved(124);
  ExpectEachWordNewOnce(reserved, RandomWords(3000, 9, 4));
  reserved.Reserve(9000, 50000);
  ExpectEachWordNewOnce(reserved, RandomWords(12000, 10, 5));
  EXPECT_EQ(reserved.Count(), 15000u);
  // Keys whose length takes one, two and three bytes in front of them.
  for (size_t length : {127, 128, 300, 16384, 20000}) {
    ByteSet long_keys(length);
    ExpectEachWordNewOnce(long_keys, RandomWords(length < 1000 ? 3000 : 60, length, static_cast<uint32_t>(length)));
  }
  for (size_t length : {5, 16, 17, 32, 33, 80}) {
    SeenWords seen(length);
    ExpectEachWordNewOnce(seen, RandomWords(5000, length, static_cast<uint32_t>(length)));
    // Room for more words than come, and for fewer.
    for (size_t expected : {100000, 1000}) {
      SeenWords sized(length, expected);
      ExpectEachWordNewOnce(sized, RandomWords(5000, length, static_cast<uint32_t>(length)));
    }
  }
}

TEST(WordSetsTest, AnswerAsAPlainSetWhenEveryKeyHasOneHash) {
  std::vector<std::string> words = RandomWords(3000, 12, 2);
  BasicByteSet<OneHash> bytes(0);
  ExpectEachWordNewOnce(bytes, words);
  EXPECT_EQ(bytes.Count(), words.size());
  EXPECT_GT(bytes.OverflowCount(), words.size() / 2);
  PaddedWordSet<1, 16, OneHash> padded(0);
  ExpectEachWordNewOnce(padded, words);
  EXPECT_GT(padded.OverflowCount(), words.size() / 2);
  PaddedWordSet<2, 16, OneHash> padded_long(0);
  ExpectEachWordNewOnce(padded_long, RandomWords(3000, 30, 3));
}

// A set emptied for use again answers as a new one: nothing stays behind
// in its caches, its tables or its overflow sets.
TEST(WordSetsTest, AClearedSetAnswersAsANewOne) {
  for (size_t length : {5, 16, 17, 32, 33, 80}) {
    SeenWords seen(length);
    std::vector<std::string> words = RandomWords(5000, length, static_cast<uint32_t>(length));
    ExpectEachWordNewOnce(seen, words);
    seen.Clear();
    ExpectEachWordNewOnce(seen, words);
  }
  std::vector<std::string> words = RandomWords(3000, 12, 2);
  BasicByteSet<OneHash> bytes(0);
  ExpectEachWordNewOnce(bytes, words);
  bytes.Clear();
  EXPECT_EQ(bytes.Count(), 0u);
  EXPECT_EQ(bytes.OverflowCount(), 0u);
  ExpectEachWordNewOnce(bytes, words);
  EXPECT_EQ(bytes.Count(), words.size());
  PaddedWordSet<1, 16, OneHash> padded(0);
  ExpectEachWordNewOnce(padded, words);
  padded.Clear();
  EXPECT_EQ(padded.OverflowCount(), 0u);
  ExpectEachWordNewOnce(padded, words);
}

// Asking a batch at a time gives the new words one at a time would, in the
// same order: with repeats inside a batch, more words than the caches hold
// (so words that share a cache entry), and words of every set's length.
// Frequent words and rare ones, as in a text, of every set's length, more
// words than the caches hold; each with the readable bytes behind it that
// the sets may read.
struct Text {
  std::vector<std::string> padded;
  std::vector<std::string_view> words;
};
Text SomeText(size_t count) {
  std::vector<std::string> vocabulary;
  for (size_t length : {1, 3, 8, 16, 17, 25, 32, 33, 70}) {
    std::vector<std::string> some = RandomWords(length < 3 ? 20 : 8000, length, static_cast<uint32_t>(length));
    vocabulary.insert(vocabulary.end(), some.begin(), some.end());
  }
  std::mt19937 random(11);
  Text text;
  for (size_t i = 0; i < count; ++i) {
    size_t rank = random() % 4 == 0 ? random() % vocabulary.size() : random() % 300;
    text.padded.push_back(vocabulary[rank] + std::string(32, '\0'));
  }
  for (const std::string& word : text.padded) text.words.emplace_back(word.data(), word.size() - 32);
  return text;
}

// Batches through the caches or past them, in any mix: the caches of a set
// hold only words of its tables, whichever way the words came in.
TEST(WordSetsTest, ABatchAnswersAsOneWordAfterAnother) {
  Text text = SomeText(150000);
  const std::vector<std::string_view>& words = text.words;
  SeenWords one(77);
  std::vector<std::string_view> expected;
  for (std::string_view word : words) {
    if (one.Insert(word)) expected.push_back(word);
  }
  std::mt19937 random(12);
  SeenWords batched(78);
  std::vector<std::string_view> found;
  for (size_t start = 0; start < words.size();) {
    size_t size = std::min<size_t>(words.size() - start, 1 + random() % 3000);
    WordBatch batch(words.data() + start, size);
    auto on_new = [&](std::string_view word) { found.push_back(word); };
    if (random() % 2) {
      batched.InsertBatch(batch, on_new);
    } else {
      batched.InsertBatchPastCaches(batch, on_new);
    }
    start += size;
  }
  ASSERT_EQ(found.size(), expected.size());
  for (size_t i = 0; i < found.size(); ++i) ASSERT_EQ(found[i].data(), expected[i].data()) << i;
}

// Unknown tells the words not in the set, repeats included, and leaves the
// set as it was: a word it was asked for is still new when it comes.
TEST(WordSetsTest, AskingForUnknownWordsAddsNone) {
  Text text = SomeText(100000);
  std::span<const std::string_view> first(text.words.data(), 40000), second(text.words.data() + 40000, 60000);
  SeenWords seen(79);
  std::set<std::string_view> plain;
  seen.InsertBatch(first, [](std::string_view) {});
  plain.insert(first.begin(), first.end());

  std::vector<std::string_view> unknown, expected;
  for (size_t start = 0; start < second.size(); start += 2500) {
    seen.Unknown(second.subspan(start, std::min<size_t>(2500, second.size() - start)), unknown);
  }
  for (std::string_view word : second) {
    if (!plain.contains(word)) expected.push_back(word);
  }
  EXPECT_EQ(unknown, expected);

  std::vector<std::string_view> added, new_ones;
  seen.InsertBatch(second, [&](std::string_view word) { added.push_back(word); });
  for (std::string_view word : second) {
    if (plain.insert(word).second) new_ones.push_back(word);
  }
  EXPECT_EQ(added, new_ones);
  EXPECT_GT(new_ones.size(), 1000u);
}

// The seed changes where keys go: a text cannot be written against all.
TEST(KeyedHashTest, SeedsGiveDifferentHashes) {
  int same = 0;
  for (uint64_t seed = 1; seed < 100; ++seed) {
    same += HashBytes(HashKey(seed), "collide") == HashBytes(HashKey(seed + 1), "collide");
  }
  EXPECT_EQ(same, 0);
  EXPECT_NE(HashBytes(HashKey(5), "ab"), HashBytes(HashKey(5), std::string_view("ab\0", 3)));
}

#ifdef __SIZEOF_INT128__
// The 32-bit build multiplies in halves; both ways give one product.
TEST(KeyedHashTest, TheProductInHalvesIsTheFullProduct) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    uint64_t a = random(), b = random();
    if (i % 3 == 0) a |= 0xFFFFFFFF00000000ull;
    if (i % 5 == 0) b = ~uint64_t{0};
    __extension__ typedef unsigned __int128 Product;
    Product full = static_cast<Product>(a) * b;
    ASSERT_EQ(FoldedProductInHalves(a, b),
              static_cast<uint64_t>(full) ^ static_cast<uint64_t>(full >> 64)) << a << " " << b;
  }
}
#endif

}  // namespace
}  // namespace wortreg
