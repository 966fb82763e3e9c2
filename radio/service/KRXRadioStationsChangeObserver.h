#pragma once

class KRXRadioStationsDataSource;

// Told before and after each change of the shared station lists and of their loading status.
// Every operation is optional: the defaults do nothing.
class KRXRadioStationsChangeObserver {
public:
    virtual ~KRXRadioStationsChangeObserver() = default;

    virtual void radioStationsDataSourceWillChangeStations(KRXRadioStationsDataSource& dataSource) {}
    virtual void radioStationsDataSourceDidChangeStations(KRXRadioStationsDataSource& dataSource) {}
    virtual void radioStationsDataSourceWillChangeStatus(KRXRadioStationsDataSource& dataSource) {}
    virtual void radioStationsDataSourceDidChangeStatus(KRXRadioStationsDataSource& dataSource) {}
};
