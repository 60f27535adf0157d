// The fileblock checker (fbcheck and the tests) lives here once written.
