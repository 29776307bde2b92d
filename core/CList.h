#pragma once
// The engine's doubly linked list. Nodes come from pooled blocks: a removed
// node goes back to a free list and memory is released only by RemoveAll (or
// the destructor), so frequent insertion and removal never allocate per node.
// Payloads are plain values (pointers or small records); the list never
// destroys what a pointer payload points at (see COwnedPtrList for that).
#include <cstdlib>
#include <cstring>
#include <type_traits>

template <typename T> class CList;

template <typename T> struct CListNode {
    CListNode* m_pNext;
    CListNode* m_pPrev;
    T m_payload;
};

// A list and one of its nodes; a null node is the end position.
template <typename T> class CListPos {
public:
    CListPos() = default;
    CListPos(const CList<T>* pList, CListNode<T>* pNode) : m_pList(pList), m_pNode(pNode) {}

    bool IsValid() const { return m_pNode != nullptr; }
    void Next()
    {
        if (m_pNode) m_pNode = m_pNode->m_pNext;
    }
    void Prev()
    {
        if (m_pNode) m_pNode = m_pNode->m_pPrev;
    }
    void Copy(const CListPos& other) { *this = other; }
    void Clear() { m_pNode = nullptr; }
    T* GetPayload() const { return m_pNode ? &m_pNode->m_payload : nullptr; }
    T& Get() const { return m_pNode->m_payload; }
    CListNode<T>* GetNode() const { return m_pNode; }
    const CList<T>* GetList() const { return m_pList; }
    bool operator==(const CListPos& other) const { return m_pNode == other.m_pNode; }
    bool operator!=(const CListPos& other) const { return m_pNode != other.m_pNode; }

private:
    const CList<T>* m_pList = nullptr;
    CListNode<T>* m_pNode = nullptr;
};

template <typename T> class CList {
    static_assert(std::is_trivially_copyable<T>::value, "list payloads are plain values");

public:
    typedef CListNode<T> Node;

    CList() = default;
    ~CList() { RemoveAll(); }
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    // Allocates one block of n nodes up front (none when n <= 0); later blocks
    // hold nBlockSize nodes each.
    void InitPreallocated(int n, int nBlockSize)
    {
        m_nBlockSize = nBlockSize > 0 ? nBlockSize : 1;
        if (n > 0) AllocateBlock(n);
    }

    CListPos<T> Begin() const { return CListPos<T>(this, m_pFirst); }
    CListPos<T> Last() const { return CListPos<T>(this, m_pLast); }
    CListPos<T> End() const { return CListPos<T>(this, nullptr); }
    CListPos<T> GetPosAt(int n) const
    {
        if (n < 0 || n >= m_nCount) return End();
        Node* pNode = m_pFirst;
        while (n-- > 0) pNode = pNode->m_pNext;
        return CListPos<T>(this, pNode);
    }
    int GetCount() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // Inserts before (bAfter 0) or after (1) the position's node; with the end
    // position, at the head when before and at the tail when after. A position
    // of another list counts as the end position (its node is not ours to link).
    CListPos<T> Insert(const T& payload, const CListPos<T>& pos, int bAfter)
    {
        Node* pNew = TakeNode();
        pNew->m_payload = payload;
        Node* pAt = pos.GetList() == this ? pos.GetNode() : nullptr;
        if (!pAt) pAt = bAfter ? m_pLast : m_pFirst;
        if (!pAt) {
            pNew->m_pPrev = pNew->m_pNext = nullptr;
            m_pFirst = m_pLast = pNew;
        } else if (bAfter) {
            pNew->m_pPrev = pAt;
            pNew->m_pNext = pAt->m_pNext;
            if (pAt->m_pNext) pAt->m_pNext->m_pPrev = pNew;
            else m_pLast = pNew;
            pAt->m_pNext = pNew;
        } else {
            pNew->m_pNext = pAt;
            pNew->m_pPrev = pAt->m_pPrev;
            if (pAt->m_pPrev) pAt->m_pPrev->m_pNext = pNew;
            else m_pFirst = pNew;
            pAt->m_pPrev = pNew;
        }
        ++m_nCount;
        return CListPos<T>(this, pNew);
    }
    CListPos<T> AddHead(const T& payload) { return Insert(payload, Begin(), 0); }
    CListPos<T> AddTail(const T& payload) { return Insert(payload, Last(), 1); }

    // Unlinks the node and returns it to the free list; the end position does nothing.
    void RemoveAt(const CListPos<T>& pos)
    {
        Node* pNode = pos.GetNode();
        if (!pNode || pos.GetList() != this) return;
        if (pNode->m_pPrev) pNode->m_pPrev->m_pNext = pNode->m_pNext;
        else m_pFirst = pNode->m_pNext;
        if (pNode->m_pNext) pNode->m_pNext->m_pPrev = pNode->m_pPrev;
        else m_pLast = pNode->m_pPrev;
        ReleaseNode(pNode);
        --m_nCount;
    }
    void RemoveHead() { RemoveAt(Begin()); }
    void RemoveTail() { RemoveAt(Last()); }
    // Removes the first node holding payload; 1 when one was found.
    int Remove(const T& payload)
    {
        CListPos<T> pos = Find(payload);
        if (!pos.IsValid()) return 0;
        RemoveAt(pos);
        return 1;
    }
    CListPos<T> Find(const T& payload) const
    {
        for (Node* pNode = m_pFirst; pNode; pNode = pNode->m_pNext) {
            if (std::memcmp(&pNode->m_payload, &payload, sizeof(T)) == 0) return CListPos<T>(this, pNode);
        }
        return End();
    }
    T& GetHead() const { return m_pFirst->m_payload; }
    T& GetTail() const { return m_pLast->m_payload; }

    // Frees every node block and empties the list.
    void RemoveAll()
    {
        while (m_pBlocks) {
            Block* pNext = m_pBlocks->m_pNext;
            std::free(m_pBlocks);
            m_pBlocks = pNext;
        }
        m_pFirst = m_pLast = nullptr;
        m_pFree = nullptr;
        m_nCount = 0;
    }

    // Number of node blocks allocated so far (for tests of the pooling).
    int GetBlockCount() const
    {
        int n = 0;
        for (Block* pBlock = m_pBlocks; pBlock; pBlock = pBlock->m_pNext) ++n;
        return n;
    }

    // Range-for over the payloads, head to tail.
    class Iterator {
    public:
        explicit Iterator(Node* pNode) : m_pNode(pNode) {}
        T& operator*() const { return m_pNode->m_payload; }
        Iterator& operator++()
        {
            m_pNode = m_pNode->m_pNext;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_pNode != other.m_pNode; }

    private:
        Node* m_pNode;
    };
    Iterator begin() const { return Iterator(m_pFirst); }
    Iterator end() const { return Iterator(nullptr); }

private:
    struct Block {
        Block* m_pNext;
    };

    Node* NodesOf(Block* pBlock) const
    {
        return reinterpret_cast<Node*>(reinterpret_cast<char*>(pBlock) + kHeaderSize);
    }

    void AllocateBlock(int nNodes)
    {
        size_t nBytes = kHeaderSize + sizeof(Node) * static_cast<size_t>(nNodes);
        Block* pBlock = static_cast<Block*>(std::calloc(1, nBytes));
        pBlock->m_pNext = m_pBlocks;
        m_pBlocks = pBlock;
        Node* pNodes = NodesOf(pBlock);
        // Pushed in reverse so that the block's first node is taken first.
        for (int i = nNodes - 1; i >= 0; --i) ReleaseNode(&pNodes[i]);
    }
    Node* TakeNode()
    {
        if (!m_pFree) AllocateBlock(m_nBlockSize);
        Node* pNode = m_pFree;
        m_pFree = pNode->m_pNext;
        return pNode;
    }
    void ReleaseNode(Node* pNode)
    {
        pNode->m_pNext = m_pFree;
        pNode->m_pPrev = nullptr;
        m_pFree = pNode;
    }

    static constexpr size_t kHeaderSize =
        (sizeof(Block) + alignof(Node) - 1) / alignof(Node) * alignof(Node);

    Node* m_pFirst = nullptr;
    Node* m_pLast = nullptr;
    int m_nCount = 0;
    Node* m_pFree = nullptr;
    Block* m_pBlocks = nullptr;
    int m_nBlockSize = 1;
};
