-- A place to start a game: a small grass floor, three cube types (grass, dirt, rock) and one
-- custom object, a figure that walks toward you. Press A to edit the world, F1 in the editor for
-- its keys, S in the editor to save world.dat. Copy this folder and make it yours.

-- The Lua libraries math, string and table (without them a script has only the engine's
-- functions). Call it first: the code below uses math.
useStandardLibraries()

-- Custom object types, numbered from 0: the editor's X places an object of the type chosen with
-- T + page up/down, and the engine calls lua_load_N, lua_manage_N, lua_draw_N and lua_unload_N
-- for objects of type N. lua_getNbObjects tells the editor how many types there are.
FOLLOWER = 0

function lua_getNbObjects()
    return 1
end

function lua_onInitGame()
    -- The colour behind the world; the editor's white text reads on it.
    setFogColor(70, 90, 120)
    -- Start above the floor: without ground the player falls forever.
    setPlayerPosition(0, 20, 0)
end

function lua_onUninitGame()
end

function lua_loop()
    clearBackground()
    draw3DWorld()
    draw2DWorld()
    if isEditorMode() == 0 then
        drawText("Arrows: move   space: jump   A: edit the world   Escape: quit", 10, 10)
    end
end

-- The follower: walks toward the player when near, turned to face where it goes. Objects are
-- managed in editor mode too, so it stands still there: the editor saves it where it was placed.
followerModel = nil

function lua_load_0()
    followerModel = load3DModel("obj_player/player_frame1.obj")
end

function lua_manage_0()
    if isEditorMode() == 1 then
        return
    end
    local x, y, z = getCurrentObjectPosition()
    local px, py, pz = getPlayerPosition()
    local dx, dz = px - x, pz - z
    local distance = math.sqrt(dx * dx + dz * dz)
    if distance > 15 and distance < 150 then
        -- 20 units a second, whatever the frame rate.
        local step = 20 * getPeriodDuration() / 1000000
        setCurrentObjectPosition(x + dx / distance * step, y, z + dz / distance * step)
        setObjectLocalVariable1(math.deg(math.atan2(dx, dz)))
    end
end

function lua_draw_0()
    -- Inside a draw function the current object is the one drawn.
    rotate3D(getObjectLocalVariable1(), 0, 1, 0)
    draw3DModel(followerModel)
end

function lua_unload_0()
    unload3DModel(followerModel)
end
