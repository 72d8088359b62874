/*
 * Passes the pin's reference counting, connection and seeking calls on to its filter, which holds
 * the state and the locks. The bodies are here because they need the complete SourceFilter type,
 * which the pin's header only declares.
 */
#include "TopDownOutputPin.h"
#include "TopDownSourceFilter.h"

namespace TopDownMovieSource
{
// The pin is a member of the filter, so a reference to the pin has to keep the whole filter alive.
// The last Release on the pin therefore deletes the filter and the pin with it.
ULONG OutputPin::AddRef()    { return filter.AddRef(); }
ULONG OutputPin::Release()   { return filter.Release(); }
HRESULT OutputPin::Connect (IPin* receiver, const AM_MEDIA_TYPE* mt)   { return filter.connect (receiver, mt); }
HRESULT OutputPin::Disconnect()                                        { return filter.disconnect(); }
HRESULT OutputPin::ConnectedTo (IPin** pin)                            { return filter.connectedTo (pin); }
HRESULT OutputPin::ConnectionMediaType (AM_MEDIA_TYPE* mt)             { return filter.connectionMediaType (mt); }
HRESULT OutputPin::QueryPinInfo (PIN_INFO* info)                       { return filter.pinInfo (info); }
HRESULT OutputPin::QueryAccept (const AM_MEDIA_TYPE* mt)               { return filter.queryAccept (mt); }
HRESULT OutputPin::EnumMediaTypes (IEnumMediaTypes** types)            { return filter.enumMediaTypes (types); }
HRESULT OutputPin::GetDuration (LONGLONG* duration)                    { return filter.getDuration (duration); }
HRESULT OutputPin::GetStopPosition (LONGLONG* stop)                    { return filter.getStopPosition (stop); }
HRESULT OutputPin::GetCurrentPosition (LONGLONG* current)              { return filter.getCurrentPosition (current); }
// May block: a new current position on a filter that is not stopped waits for the streaming thread
// to end before the stream restarts.
HRESULT OutputPin::SetPositions (LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags)
{
    return filter.setPositions (current, currentFlags, stop, stopFlags);
}
HRESULT OutputPin::SetRate (double rate)                               { return filter.setRate (rate); }
HRESULT OutputPin::GetRate (double* rate)                              { return filter.getRate (rate); }
}
