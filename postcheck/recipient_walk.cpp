// The walks that are calls: at the rarest positions, and of a larger index.
#include "recipient_walk.h"

namespace recipient_walk {

recipient_node* walk_at_rarest(const recipient_index& index, padded_key key, node_block* block,
                               std::size_t end) {
  return walk_on<then::go_on>(index, key, look_for(key, rarest_positions(index.positions, key)),
                              block, end);
}

recipient_node* walk_at_chosen(const recipient_index& index, padded_key key) {
  node_block* const newest = index.newest_block;
  return walk_on<then::look_at_rarest>(index, key, look_for(key, index.positions.looked_at_first),
                                       newest, groups_end(newest));
}

}  // namespace recipient_walk
