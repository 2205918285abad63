// Everything one calculation changes (current route and result, the route
// buffers, the city-zone, suburban and completion working state), taken
// before a trial calculation and put back after it, so that pricing a
// candidate route leaves the user's calculation as it was.
#pragma once

#include <array>

#include "engine/city_zones.h"
#include "engine/records.h"
#include "engine/suburban.h"
#include "entry/complete_route.h"

namespace tavo {

struct CalculationSnapshot {
  RouteRecord route;
  datamixhoi result;
  std::array<RouteRecord, kRouteBuffers + 1> buffers;
  CityZoneStateData zones;
  SuburbanStateData suburban;
  CompletionStateData completion;

  static CalculationSnapshot Take() {
    return {CurrentRoute(), CurrentResult(), Engine().buffers, CityZoneState(), SuburbanState(), Completion()};
  }
  void Restore() const {
    CurrentRoute() = route;
    CurrentResult() = result;
    Engine().buffers = buffers;
    CityZoneState() = zones;
    SuburbanState() = suburban;
    Completion() = completion;
  }
};

}  // namespace tavo
