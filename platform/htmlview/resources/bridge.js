// Page side of the bridge of internal pages: applies the program's patch batches
// to this page, reports user events with the form state that changed, and
// answers the program's blocking reads. The program's element model is the
// author of the page; this script only mirrors it.
(function () {
    'use strict';
    if (window.__qrxBridge || typeof qt === 'undefined' || !qt.webChannelTransport)
        return;
    window.__qrxBridge = true;

    var PROTOCOL = 1;
    var nodes = new Map();        // handle -> node
    var H = Symbol('qrx handle'); // node[H] -> handle (a WeakMap of every node slows the collector)
    var dirty = new Set();        // handles of controls the user changed
    var policy = {};
    var appliedSeq = 0;
    var qrx = null;

    function reg(h, n) { nodes.set(h, n); n[H] = h; }
    function unreg(n) {
        var h = n[H];
        if (h !== undefined) { nodes.delete(h); n[H] = undefined; dirty.delete(h); }
        for (var c = n.firstChild; c; c = c.nextSibling) unreg(c);
    }
    function camel(k) { return k.replace(/-([a-z])/g, function (m, c) { return c.toUpperCase(); }); }

    // The runtime style overrides the style, and dropping it shows the style again.
    function setStyle(el, prop, v, runtime) {
        var map = runtime ? (el.__qr || (el.__qr = {})) : (el.__qs || (el.__qs = {}));
        if (v === '' || v === null) delete map[prop]; else map[prop] = v;
        var r = el.__qr && el.__qr[prop];
        var s = el.__qs && el.__qs[prop];
        if (r) el.style.setProperty(prop, r, 'important');
        else if (s) el.style.setProperty(prop, s);
        else el.style.removeProperty(prop);
    }
    function setProp(el, p, v) {
        switch (p) {
        case 'value': case 'checked': case 'selected': case 'selectedIndex': case 'size':
        case 'cols': case 'rows': case 'type': case 'name': case 'title': case 'disabled':
            el[p] = v;
        }
    }
    // Subtrees alike (rows of a list) come as the number of their shape, the
    // root's handle and the values that differ from the shape's; the shape
    // comes once, ahead of the first rows of it.
    var shapes = [];
    function defineShape(id, def) {
        var s = {def: def, lo: 0, hi: 0};
        (function span(d) {
            if (d[0] < s.lo) s.lo = d[0];
            if (d[0] > s.hi) s.hi = d[0];
            if (d.length > 2 && d[5]) for (var i = 0; i < d[5].length; i++) span(d[5][i]);
        })(def);
        shapes[id] = s;
    }
    // The full tree of a row: values in the order of the walk (attributes,
    // style, runtime style, then the children), 0 or none for the shape's own.
    function expand(row) {
        var base = row[1], v = 2;
        function val(d) { var x = row[v++]; return x === undefined || x === 0 ? d : x; }
        function pairs(p) {
            if (!p) return 0;
            var o = {};
            for (var i = 0; i < p.length; i += 2) o[p[i]] = val(p[i + 1]);
            return o;
        }
        function mk(d) {
            if (d.length === 2) return [base + d[0], val(d[1])];
            var a = pairs(d[3]), st = pairs(d[4]), rt = pairs(d[6]), kids = 0;
            if (d[5]) {
                kids = new Array(d[5].length);
                for (var i = 0; i < d[5].length; i++) kids[i] = mk(d[5][i]);
            }
            return [base + d[0], d[1], d[2], a, st, kids, rt];
        }
        return mk(shapes[-row[0]].def);
    }
    function build(t) {
        if (t[0] < 0) t = expand(t);
        if (t.length === 2) { var tn = document.createTextNode(t[1]); reg(t[0], tn); return tn; }
        // Empty attributes, style and children come as 0.
        var el = document.createElement(t[1]), a = t[3], kids = t[5], k, i, props = null;
        reg(t[0], el);
        if (t[2] !== null) el.className = t[2];
        if (a) {
            if (Object.prototype.hasOwnProperty.call(a, 'type')) el.setAttribute('type', a.type);
            for (k in a) {
                if (k.charAt(0) === '.') (props || (props = [])).push(k);
                else if (k !== 'type') el.setAttribute(k, a[k]);
            }
        }
        if (t[4]) for (k in t[4]) setStyle(el, k, t[4][k], false);
        if (t.length > 6 && t[6]) for (k in t[6]) setStyle(el, k, t[6][k], true);
        // A container sent with a long run of rows in it (a whole page sent
        // again after the renderer ended, a shown subtree copied) keeps them
        // waiting as a long insert into it would.
        if (kids && defers(el, kids.length)) el.appendChild(deferTrees(kids));
        else if (kids) for (i = 0; i < kids.length; i++) el.appendChild(build(kids[i]));
        if (props) for (i = 0; i < props.length; i++) setProp(el, props[i].substring(1), a[props[i]]);
        return el;
    }
    // Long runs of rows inserted at once (a view revealing thousands of
    // siblings) are built only near the window: the rest wait as the trees
    // the program sent, behind a spacer as high as those rows are before the
    // engine first lays them out, and are built when they come near the
    // window or when an op or a read names one of their nodes. What the page
    // holds for the program stays the same; only when it is built differs.
    var runs = [];          // {spacer, trees, lo, hi}: lo..hi spans the handles in trees
    var runWatch = null;
    function handleSpan(t, r) {
        if (t[0] < 0) {
            var s = shapes[-t[0]];
            if (t[1] + s.lo < r.lo) r.lo = t[1] + s.lo;
            if (t[1] + s.hi > r.hi) r.hi = t[1] + s.hi;
            return;
        }
        if (t[0] < r.lo) r.lo = t[0];
        if (t[0] > r.hi) r.hi = t[0];
        var kids = t.length > 2 ? t[5] : 0;
        if (kids) for (var i = 0; i < kids.length; i++) handleSpan(kids[i], r);
    }
    function defers(parent, count) {
        var d = policy.deferRows;
        return !!d && count >= d.least && typeof IntersectionObserver === 'function' &&
            d.containers.indexOf(parent.className) >= 0;
    }
    function deferTrees(trees) {
        var d = policy.deferRows, frag = document.createDocumentFragment();
        if (!runWatch) {
            runWatch = new IntersectionObserver(function (entries) {
                for (var i = 0; i < entries.length; i++)
                    if (entries[i].isIntersecting && entries[i].target.__qrxRun) buildRun(entries[i].target.__qrxRun);
            }, {rootMargin: d.margin + 'px 0px'});
        }
        for (var i = 0; i < trees.length; i += d.run) {
            var r = {trees: trees.slice(i, i + d.run), lo: Infinity, hi: -Infinity, spacer: document.createElement('div')};
            for (var j = 0; j < r.trees.length; j++) handleSpan(r.trees[j], r);
            r.spacer.className = 'qrxRun';
            r.spacer.style.height = (r.trees.length * d.rowHeight) + 'px';
            r.spacer.__qrxRun = r;
            runs.push(r);
            frag.appendChild(r.spacer);
            runWatch.observe(r.spacer);
        }
        return frag;
    }
    function buildRun(r) {
        var i = runs.indexOf(r);
        if (i < 0) return;
        runs.splice(i, 1);
        runWatch.unobserve(r.spacer);
        r.spacer.__qrxRun = null;
        if (!r.spacer.isConnected) return; // went with what held it
        placeRun(r);
    }
    // The run's rows, built, take the place of its spacer.
    function placeRun(r) {
        var frag = document.createDocumentFragment();
        for (var j = 0; j < r.trees.length; j++) frag.appendChild(build(r.trees[j]));
        if (r.spacer.parentNode) r.spacer.parentNode.replaceChild(frag, r.spacer);
    }
    // A run whose spacer left the page went with what held it.
    function dropLostRuns() {
        if (!runs.length) return;
        runs = runs.filter(function (r) {
            if (r.spacer.isConnected) return true;
            runWatch.unobserve(r.spacer);
            return false;
        });
    }
    // All at once, in one pass: no search of the list and no unobserve per
    // run. Rows built may hold runs of their own, built in the next pass.
    function buildAllRuns() {
        while (runs.length) {
            var all = runs;
            runs = [];
            runWatch.disconnect();
            for (var i = 0; i < all.length; i++) {
                var r = all[i];
                r.spacer.__qrxRun = null;
                if (r.spacer.parentNode) placeRun(r); // else it went with what held it
            }
        }
    }
    // The program builds them before it prints (it awaits that); this covers
    // a print the engine starts by itself.
    window.addEventListener('beforeprint', buildAllRuns);
    // The node of a handle, built first when it waits in a run. A run built
    // may leave the node waiting in a run of its own rows, added at the end:
    // the search starts again from there.
    function nodeOf(h) {
        var n = nodes.get(h);
        if (n || !h || !runs.length) return n;
        for (var i = runs.length - 1; i >= 0; i--) {
            var r = runs[i];
            if (h < r.lo || h > r.hi) continue;
            buildRun(r);
            if ((n = nodes.get(h))) return n;
            i = runs.length;
        }
        return undefined;
    }
    function applyOp(op) {
        var code = op[0];
        if (code === 'P') { policy = op[1] || {}; return; }
        if (code === 'S') { defineShape(op[1], op[2]); return; }
        var n = nodeOf(op[1]);
        if (!n) return;   // already removed in the page
        switch (code) {
        case 'T': n.insertBefore(build(op[3]), (op[2] && nodeOf(op[2])) || null); break;
        case 'F': {
            var before = (op[2] && nodeOf(op[2])) || null, frag;
            if (defers(n, op[3].length)) {
                frag = deferTrees(op[3]);
            } else {
                frag = document.createDocumentFragment();
                for (var f = 0; f < op[3].length; f++) frag.appendChild(build(op[3][f]));
            }
            n.insertBefore(frag, before);
            break;
        }
        case 'r': release(n); if (n.parentNode) n.parentNode.removeChild(n); unreg(n); break;
        // A node taken out to be put back elsewhere keeps its handles, and
        // its place until then: a move among its siblings may shift them.
        case 'e': aside.add(n); break;
        case 'm': {
            var moved = nodeOf(op[3]);
            if (moved) { aside.delete(moved); move(n, moved, (op[2] && nodeOf(op[2])) || null); }
            break;
        }
        case 'k': n.className = op[2]; break;
        case 'i': n.id = op[2]; break;
        case 'a': if (op[3] === null) n.removeAttribute(op[2]); else n.setAttribute(op[2], op[3]); break;
        case 'p': setProp(n, op[2], op[3]); break;
        case 's': setStyle(n, op[2], op[3], false); break;
        case 'u': setStyle(n, op[2], op[3], true); break;
        case 'x':
            release(n);
            for (var c = n.firstChild; c; c = c.nextSibling) unreg(c);
            n.textContent = op[2];
            if (op[3] && n.firstChild) reg(op[3], n.firstChild);
            break;
        case 'd': n.data = op[2]; break;
        case 'f': n.focus(); break;
        case 'b': n.blur(); break;
        case 'l': if (n.select) n.select(); break;
        case 'v': n.scrollIntoView(op[2]); break;
        case 'y':
            if (n === document.body) document.scrollingElement.scrollTop = op[2]; else n.scrollTop = op[2];
            break;
        }
    }
    // Nodes taken aside ("e") stay in the page until they are put down or
    // something that holds them goes; what is left at the end of a batch
    // leaves the page's tree.
    var aside = new Set();
    function release(n) {
        aside.forEach(function (a) { if (n.contains(a)) { aside.delete(a); a.remove(); } });
    }
    // The engine lays out again all that a moved node holds: among its own
    // siblings the lighter side moves, which leaves the same order.
    function weight(el, limit) { return el.nodeType === 1 ? Math.min(el.getElementsByTagName('*').length, limit) + 1 : 1; }
    function move(parent, node, before) {
        if (node.parentNode !== parent || (before && before.parentNode !== parent) || node === before) {
            parent.insertBefore(node, before);
            return;
        }
        // What stands between the node and its new place goes to its other side.
        var forward = !before || !!(node.compareDocumentPosition(before) & Node.DOCUMENT_POSITION_FOLLOWING);
        var heavy = weight(node, 1e9), range = [], load = 0, c = forward ? node.nextSibling : before;
        for (; c && c !== (forward ? before : node) && load < heavy; c = c.nextSibling) {
            range.push(c);
            load += weight(c, heavy);
        }
        if (load >= heavy) { parent.insertBefore(node, before); return; }
        var ref = forward ? node : node.nextSibling;
        for (var i = 0; i < range.length; i++) parent.insertBefore(range[i], ref);
    }
    function applyBatch(seq, text) {
        var ops = JSON.parse(text);
        for (var i = 0; i < ops.length; i++) {
            try { applyOp(ops[i]); } catch (e) { console.error('qrx op', JSON.stringify(ops[i]), e); }
        }
        aside.forEach(function (a) { a.remove(); });
        aside.clear();
        dropLostRuns();
        appliedSeq = seq;
        // The program paces long runs of batches by this.
        if (qrx) qrx.applied(seq);
    }

    // Events.
    function elementOf(n) { while (n && n.nodeType !== 1) n = n.parentNode; return n; }
    function handleOf(n) {
        for (; n; n = n.parentNode) { var h = n[H]; if (h !== undefined) return h; }
        return 1;
    }
    var NON_TEXT = ['checkbox', 'radio', 'button', 'submit', 'reset', 'image', 'file', 'hidden'];
    function isTextControl(el) {
        return el.tagName === 'TEXTAREA' || (el.tagName === 'INPUT' && NON_TEXT.indexOf(el.type) < 0);
    }
    function isCheckable(el) { return el.tagName === 'INPUT' && (el.type === 'checkbox' || el.type === 'radio'); }
    function isControl(el) { return el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.tagName === 'SELECT'); }
    function stateOf(el) {
        return [el[H], el.tagName === 'SELECT' || isTextControl(el) ? el.value : '',
                !!el.checked, el.tagName === 'SELECT' ? el.selectedIndex : -1];
    }
    function takeState(target) {
        var out = [];
        if (target && isControl(target) && target[H] !== undefined) dirty.add(target[H]);
        dirty.forEach(function (h) {
            var el = nodes.get(h);
            if (el) out.push(stateOf(el));
        });
        dirty.clear();
        return out;
    }
    function active() {
        var a = document.activeElement;
        return a && a[H] !== undefined ? a[H] : 1;
    }
    function scrollTop() { return Math.round(document.scrollingElement ? document.scrollingElement.scrollTop : 0); }
    // The keys of a shortcut sequence begun in this page and not ended yet.
    var sequenceKeys = [];
    function sameKey(a, b) { return a[0] === b[0] && a[1] === b[1] && a[2] === b[2] && a[3] === b[3]; }
    // Follows the program's shortcut sequences key by key. A key that comes while
    // one is open belongs to it (it continues, completes or breaks it off): it is
    // kept from the page at once, not only once the program has answered the key
    // before it. True for such a key.
    function followSequence(e) {
        var m = e.keyCode;
        if (m === 16 || m === 17 || m === 18) return false;
        var sequences = policy.sequences || [];
        var typed = sequenceKeys.concat([[m, e.ctrlKey, e.shiftKey, e.altKey]]);
        var open = sequenceKeys.length > 0;
        sequenceKeys = [];
        for (var i = 0; i < sequences.length; i++) {
            var s = sequences[i], j = 0;
            if (s.length <= typed.length) continue;
            while (j < typed.length && sameKey(s[j], typed[j])) j++;
            if (j === typed.length) { sequenceKeys = typed; break; }
        }
        return open;
    }
    function prevented(type, el, e) {
        var tag = el ? el.tagName : 'BODY';
        if (type === 'contextmenu') return !!policy.contextMenu;
        if (type === 'selectstart') return !!policy.selectStartTags && policy.selectStartTags.indexOf(tag) < 0;
        if (type === 'keydown' && policy.consumedKeys && !isControl(el)) {
            var m = e.keyCode;
            if (followSequence(e) && m !== 9) return true;
            for (var j = 0; j < policy.consumedKeys.length; j++) {
                var c = policy.consumedKeys[j];
                if (c[0] === m && c[1] === e.ctrlKey && c[2] === e.shiftKey && c[3] === e.altKey) return true;
            }
        }
        if (type === 'keydown' && policy.keys) {
            if (!e.altKey) {
                for (var i = 0; i < policy.keys.length; i++) {
                    var k = policy.keys[i];
                    if (k[0] === e.keyCode && k[1] === e.ctrlKey && k[2] === e.shiftKey &&
                        !(k[3] && (tag === 'INPUT' || tag === 'TEXTAREA'))) return true;
                }
            }
            return !!policy.tabOnBody && e.keyCode === 9 && !e.ctrlKey && tag === 'BODY';
        }
        return false;
    }
    function post(type, target, related, e) {
        if (!qrx) return;
        var el = elementOf(target);
        var withState = type === 'click' || type === 'change';
        var msg = [type, target ? handleOf(target) : 0, related ? handleOf(related) : 0,
                   e && e.keyCode || 0, !!(e && e.shiftKey), !!(e && e.ctrlKey), !!(e && e.altKey),
                   e && e.button || 0, e && e.clientX || 0, e && e.clientY || 0, appliedSeq,
                   takeState(withState ? el : null), active(), scrollTop()];
        qrx.post(JSON.stringify(msg));
    }
    function onEvent(e) {
        var el = elementOf(e.target);
        if (prevented(e.type, el, e)) e.preventDefault();
        post(e.type, e.target, e.relatedTarget, e);
    }
    ['click', 'dblclick', 'keydown', 'keypress', 'keyup', 'mouseover', 'mouseout', 'contextmenu',
     'copy', 'selectstart', 'change'].forEach(function (t) { document.addEventListener(t, onEvent, true); });
    document.addEventListener('input', function (e) {
        var el = elementOf(e.target);
        if (isControl(el) && el[H] !== undefined) dirty.add(el[H]);
    }, true);
    window.addEventListener('focus', function (e) {
        if (e.target !== window) return;
        post('focus', null, null, null);
        if (document.activeElement === document.body) post('focus', document.body, null, null);
    });
    window.addEventListener('blur', function (e) {
        if (e.target !== window) return;
        if (document.activeElement === document.body) post('blur', document.body, null, null);
        post('blur', null, null, null);
    });
    var scrollPending = false;
    window.addEventListener('scroll', function () {
        if (scrollPending) return;
        scrollPending = true;
        requestAnimationFrame(function () { scrollPending = false; post('scroll', document.body, null, null); });
    });

    // Blocking reads.
    function mirror(n) {
        if (n.nodeType === 3) return n.data;
        var attrs = {}, style = {}, state = {}, kids = [], i, names = [];
        for (i = 0; i < n.attributes.length; i++) if (n.attributes[i].name !== 'style') names.push(n.attributes[i].name);
        names.sort().forEach(function (k) { attrs[k] = n.getAttribute(k); });
        if (n.__qs) Object.keys(n.__qs).sort().forEach(function (k) {
            if (!(n.__qr && n.__qr[k])) style[camel(k)] = n.style.getPropertyValue(k);
        });
        if (isTextControl(n)) state.value = n.value;
        if (isCheckable(n)) state.checked = n.checked;
        if (n.tagName === 'OPTION') state.selected = n.selected;
        if (n.tagName === 'SELECT') state.selectedIndex = n.selectedIndex;
        for (var c = n.firstChild; c; c = c.nextSibling) if (c[H] !== undefined) kids.push(mirror(c));
        return [n.tagName, attrs, style, state, kids];
    }
    // An element with content-visibility (the view's row wrappers) contains
    // its layout and so becomes the offset parent of what it holds, though it
    // is not positioned: offsets are counted through such parents, as if
    // they were not there.
    function layoutValue(el, prop) {
        var v = el[prop] || 0;
        if (prop !== 'offsetTop' && prop !== 'offsetLeft') return v;
        for (var p = el.offsetParent; p && p !== document.body; p = p.offsetParent) {
            if (/^(TD|TH|TABLE)$/.test(p.tagName) || getComputedStyle(p).position !== 'static') break;
            v += p[prop] || 0;
        }
        return v;
    }
    function onPull(seq, kind, argsText) {
        var args = argsText ? JSON.parse(argsText) : {}, out = null;
        try {
            if (kind === 'state') {
                out = {seq: appliedSeq, state: takeState(null), active: active(), scrollTop: scrollTop()};
            } else if (kind === 'layout') {
                var el = nodeOf(args.h);
                if (args.prop === 'viewportHeight') {
                    var se = document.scrollingElement || document.documentElement;
                    out = {value: Math.round(se ? se.clientHeight : window.innerHeight)};
                } else {
                    out = el ? {value: Math.round(layoutValue(el, args.prop))} : {value: 0};
                }
            } else if (kind === 'print') {
                // The engine prints what is built: spacers would print blank.
                buildAllRuns();
                out = {built: true};
            } else if (kind === 'mirror') {
                buildAllRuns();
                out = mirror(document.body);
            } else if (kind === 'ping') {
                out = {seq: appliedSeq};
            }
        } catch (e) { out = {error: String(e)}; }
        qrx.reply(seq, JSON.stringify(out));
    }

    reg(1, document.body);
    new QWebChannel(qt.webChannelTransport, function (channel) {
        qrx = channel.objects.qrx;
        qrx.apply.connect(applyBatch);
        qrx.pull.connect(onPull);
        qrx.ready(PROTOCOL);
    });
})();
