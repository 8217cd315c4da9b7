// SLinkedList: a doubly linked list of item pointers with pooled nodes, appended at the end.
#pragma once

#include <cstdint>

#include "Platform/MemoryManager.h"

#define SLINKEDLIST_FILE "Platform/SLinkedList"

// The list does not own its items; it frees only its nodes.
template <typename T> class SLinkedList
{
  public:
    struct Node
    {
        Node* next;
        Node* prev;
        T* item;
    };

    SLinkedList() = default;
    ~SLinkedList() { Clear(); }
    SLinkedList(const SLinkedList&) = delete;
    SLinkedList& operator=(const SLinkedList&) = delete;

    // False when no node could be made.
    bool Append(T* item)
    {
        auto* node =
            static_cast<Node*>(MemoryManager::Alloc(sizeof(Node), SLINKEDLIST_FILE, __LINE__, false));
        if (!node) return false;
        node->next = nullptr;
        node->prev = last;
        node->item = item;
        if (last)
            last->next = node;
        else
            first = node;
        last = node;
        ++count;
        return true;
    }

    // Unlinks the first node holding the item; false when the item is not in the list.
    bool Remove(const T* item)
    {
        for (Node* node = first; node; node = node->next)
        {
            if (node->item == item)
            {
                Unlink(node);
                return true;
            }
        }
        return false;
    }

    bool Contains(const T* item) const
    {
        for (Node* node = first; node; node = node->next)
            if (node->item == item) return true;
        return false;
    }

    // Frees every node; the items stay.
    void Clear()
    {
        Node* node = first;
        while (node)
        {
            Node* next = node->next;
            MemoryManager::Free(node);
            node = next;
        }
        first = nullptr;
        last = nullptr;
        count = 0;
    }

    Node* first = nullptr;
    Node* last = nullptr;
    int32_t count = 0;

  private:
    void Unlink(Node* node)
    {
        if (node->prev)
            node->prev->next = node->next;
        else
            first = node->next;
        if (node->next)
            node->next->prev = node->prev;
        else
            last = node->prev;
        MemoryManager::Free(node);
        --count;
    }
};
