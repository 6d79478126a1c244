// The small map service the map page is written against, on Leaflet:
//
//   ymaps.ready(callback)                  callback once the document is ready
//   new ymaps.Map(id, {center, zoom, controls})
//       setCenter([lat, lng]), panTo([lat, lng]), getCenter() -> [lat, lng]
//       geoObjects.add(object), geoObjects.remove(object)
//       container.enterFullscreen()        the map fills the page
//   new ymaps.Placemark([lat, lng], properties, options)
//       options iconLayout "default#image", iconImageHref, iconImageSize,
//       iconImageOffset (top-left corner of the picture from the position)
//       geometry.setCoordinates([lat, lng]), geometry.getCoordinates()
//   new ymaps.Polyline([[lat, lng], ...], properties, options)
//       options strokeColor, strokeWidth, strokeOpacity
//
// Map tiles come from tqTileSource.url (set by the viewer before the page's
// scripts run) and are added only once the page has loaded, so that a slow
// or silent tile server never holds the page's load; the route and the
// marker draw without them.
(function () {
    'use strict';

    var readyCallbacks = [];
    var documentReady = false;
    var maps = [];

    var attribution = '&copy; <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a> contributors';

    function latLng(coordinates) {
        return L.latLng(coordinates[0], coordinates[1]);
    }

    function runReady() {
        documentReady = true;
        var callbacks = readyCallbacks;
        readyCallbacks = [];
        for (var i = 0; i < callbacks.length; ++i) {
            callbacks[i]();
        }
    }

    function addTiles(map) {
        if (map.tilesAdded || !window.tqTileSource || !window.tqTileSource.url) {
            return;
        }
        map.tilesAdded = true;
        L.tileLayer(window.tqTileSource.url, {
            attribution: attribution,
            maxZoom: 19
        }).addTo(map.leaflet);
    }

    function GeoObjects(map) {
        this.map = map;
    }

    GeoObjects.prototype.add = function (object) {
        object.layer.addTo(this.map.leaflet);
        return this;
    };

    GeoObjects.prototype.remove = function (object) {
        this.map.leaflet.removeLayer(object.layer);
        return this;
    };

    function Map(element, state) {
        var container = typeof element === 'string' ? document.getElementById(element) : element;
        var controls = state.controls || [];
        var self = this;
        this.element = container;
        this.tilesAdded = false;
        this.leaflet = L.map(container, {
            center: latLng(state.center),
            zoom: state.zoom,
            zoomControl: controls.indexOf('zoomControl') >= 0,
            attributionControl: true
        });
        this.geoObjects = new GeoObjects(this);
        this.container = {
            enterFullscreen: function () {
                var style = self.element.style;
                style.position = 'fixed';
                style.left = '0';
                style.top = '0';
                style.width = '100%';
                style.height = '100%';
                self.leaflet.invalidateSize(false);
            }
        };
        maps.push(this);
        if (document.readyState === 'complete') {
            setTimeout(function () { addTiles(self); }, 0);
        }
    }

    Map.prototype.setCenter = function (center) {
        this.leaflet.setView(latLng(center), this.leaflet.getZoom(), {animate: false});
    };

    Map.prototype.panTo = function (center) {
        this.leaflet.panTo(latLng(center));
    };

    Map.prototype.getCenter = function () {
        var centre = this.leaflet.getCenter();
        return [centre.lat, centre.lng];
    };

    function Placemark(coordinates, properties, options) {
        var icon;
        var marker;
        options = options || {};
        if (options.iconLayout === 'default#image') {
            var size = options.iconImageSize || [32, 32];
            var offset = options.iconImageOffset || [0, 0];
            icon = L.icon({
                iconUrl: options.iconImageHref,
                iconSize: size,
                iconAnchor: [-offset[0], -offset[1]]
            });
        } else {
            icon = L.divIcon({className: 'tq-placemark'});
        }
        marker = L.marker(latLng(coordinates), {icon: icon, interactive: false, keyboard: false});
        this.layer = marker;
        this.geometry = {
            setCoordinates: function (value) {
                marker.setLatLng(latLng(value));
            },
            getCoordinates: function () {
                var position = marker.getLatLng();
                return [position.lat, position.lng];
            }
        };
    }

    function Polyline(coordinates, properties, options) {
        var line;
        options = options || {};
        line = L.polyline(coordinates, {
            color: options.strokeColor || '#0000FF',
            weight: options.strokeWidth === undefined ? 1 : options.strokeWidth,
            opacity: options.strokeOpacity === undefined ? 1 : options.strokeOpacity,
            interactive: false
        });
        this.layer = line;
        this.geometry = {
            getCoordinates: function () {
                return line.getLatLngs().map(function (point) {
                    return [point.lat, point.lng];
                });
            }
        };
    }

    window.ymaps = {
        ready: function (callback) {
            if (documentReady) {
                setTimeout(callback, 0);
            } else {
                readyCallbacks.push(callback);
            }
        },
        Map: Map,
        Placemark: Placemark,
        Polyline: Polyline
    };

    document.addEventListener('DOMContentLoaded', runReady);
    window.addEventListener('load', function () {
        setTimeout(function () {
            for (var i = 0; i < maps.length; ++i) {
                addTiles(maps[i]);
            }
        }, 0);
    });
}());
