// The four node links that std::set and std::map call out of line, for a
// program linked without the C++ library (whose own build also uses
// instructions a 386 lacks). The cases' sets hold a few names each, so
// the tree is kept as a plain binary search tree: every node black, none
// ever moved, which keeps every iteration and lookup right, only not
// balanced. Nothing the cases do erases a single node.
#include <bits/stl_tree.h>

#include "platform/run_end.h"

namespace std {

using Node = _Rb_tree_node_base;

// The header's parent is the root, its left the leftmost node and its
// right the rightmost; it alone is red, which tells it from the root.
Node* _Rb_tree_increment(Node* x) throw() {
  if (x->_M_right) {
    x = x->_M_right;
    while (x->_M_left) x = x->_M_left;
    return x;
  }
  Node* y = x->_M_parent;
  while (x == y->_M_right) {
    x = y;
    y = y->_M_parent;
  }
  return x->_M_right != y ? y : x;
}

const Node* _Rb_tree_increment(const Node* x) throw() { return _Rb_tree_increment(const_cast<Node*>(x)); }

Node* _Rb_tree_decrement(Node* x) throw() {
  if (x->_M_color == _S_red && x->_M_parent->_M_parent == x) return x->_M_right;  // the header: the last node
  if (x->_M_left) {
    x = x->_M_left;
    while (x->_M_right) x = x->_M_right;
    return x;
  }
  Node* y = x->_M_parent;
  while (x == y->_M_left) {
    x = y;
    y = y->_M_parent;
  }
  return y;
}

const Node* _Rb_tree_decrement(const Node* x) throw() { return _Rb_tree_decrement(const_cast<Node*>(x)); }

void _Rb_tree_insert_and_rebalance(const bool insert_left, Node* x, Node* p, Node& header) throw() {
  x->_M_parent = p;
  x->_M_left = nullptr;
  x->_M_right = nullptr;
  x->_M_color = _S_black;
  if (insert_left) {
    p->_M_left = x;  // the header's left too, when the tree was empty
    if (p == &header) {
      header._M_parent = x;
      header._M_right = x;
    } else if (p == header._M_left) {
      header._M_left = x;
    }
  } else {
    p->_M_right = x;
    if (p == header._M_right) header._M_right = x;
  }
}

Node* _Rb_tree_rebalance_for_erase(Node* const, Node&) throw() { fc::RaiseRuntimeError(210); }

}  // namespace std
