#pragma once
// A list whose indexing is checked: an index outside it raises an error that the engine boundary logs,
// instead of undefined behaviour.
#include <stdexcept>
#include <string>
#include <vector>

namespace rh {

class IndexOutOfRange : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

template <class T>
class List : public std::vector<T> {
public:
    using std::vector<T>::vector;
    using std::vector<T>::size;
    T& operator[](long i) { return this->at_checked(i); }
    const T& operator[](long i) const { return const_cast<List*>(this)->at_checked(i); }
    bool Has(long i) const { return i >= 0 && i < static_cast<long>(size()); }

private:
    T& at_checked(long i) {
        if (!Has(i))
            throw IndexOutOfRange("IndexOutOfRangeException: Index " + std::to_string(i) +
                                  " was outside the bounds of a list of " + std::to_string(size()));
        return std::vector<T>::operator[](static_cast<size_t>(i));
    }
};

}  // namespace rh
