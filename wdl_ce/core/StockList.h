#pragma once
// The stock list: the list header with ID_File 0 (named "Zasobnik"). Building it moves
// the undispatched pieces of every receipt list into it and deletes the receipt lists;
// issue lists stay as they are. The build is one transaction, each receipt list one
// savepoint in it, so an end at any moment (power loss, kill) leaves every piece either
// in its list or in the stock list, never in both or in neither.
namespace stock {

constexpr long kStockFileId = 0;

// Is there a stock list (a header with ID_File 0)?
bool HasStockList();

// Creates the stock list when there is none, then empties every receipt list into it.
// False when a list could not be moved (that list and the ones after it stay) or the
// build could not be committed (then every list stays).
bool BuildStock();

// Deletes the dispatched pieces (Vyber 1) of the stock list, in one transaction.
// False when there is no stock list or the delete failed.
bool DeleteDispatched();

} // namespace stock
