#include "vendorplugin/QORVContextField.h"

#include <boost/pool/singleton_pool.hpp>

void ReleaseStringCacheMemory()
{
    // The list's node type is what the pooled allocator is rebound to.
    using Node = std::_List_node<StringCache::Pair>;
    boost::singleton_pool<boost::fast_pool_allocator_tag, sizeof(Node)>::purge_memory();
}
