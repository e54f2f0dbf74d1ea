#pragma once

// The registration of each class, in the order load() runs them: a class needs its superclass.

namespace brelm::appkit::detail {

void register_ns_object();
void register_ns_string();
void register_ns_menu_item();
void register_ns_menu();
void register_ns_application();

}  // namespace brelm::appkit::detail
