-- The demo: an island to walk, coins to collect, a platform to ride and a door to open.
-- Keys: arrows or E/D/S/F to move, space to jump, 1 saves, 2 loads, A edits the world.

-- Custom object types, as placed in world.dat with the editor's X key. Objects are managed in
-- editor mode too: each manage function below stands still there (isEditorMode), so that the
-- world the editor saves has every object where the author put it.
COIN = 0
PLATFORM = 1
SWITCH = 2
DOOR = 3

started = 0
title = nil
lastSwitchTime = 0
message = ""
messageUntil = 0

function lua_onInitGame()
    title = load2DSprite("title.png")
    setFogColor(175, 205, 235)
    setWaterEnable(1)
    setPlayerPosition(0, 80, 0)
end

function lua_onUninitGame()
    unload2DSprite(title)
end

function lua_getNbObjects()
    return 4
end

function say(text)
    message = text
    messageUntil = getTime() + 2000
end

function lua_loop()
    if started == 0 then
        -- The 2D pass first: it sets up 2D drawing, and it holds the world still while the
        -- title is shown.
        draw2DWorld()
        drawSpriteFullscreenStretched(title)
        if getKey("\r") == 1 then
            started = 1
            -- The mouse may have turned the camera while the title was shown.
            setCameraAngleAndDistance(-12, -90, 30)
        end
        return
    end
    -- Held keys repeat every frame: one save or load per press is enough.
    if getKey("1") == 1 and getTime() > messageUntil then
        saveGame("demo.sav")
        say("Game saved")
    end
    if getKey("2") == 1 and getTime() > messageUntil then
        loadGame("demo.sav")
        say("Game loaded")
    end
    clearBackground()
    draw3DWorld()
    draw2DWorld()
    if isEditorMode() == 0 then
        setColor(255, 255, 255, 255)
        drawText("Coins: " .. getGlobalVar("coins"), 10, 10)
        drawText("Arrows or E D S F: move   space: jump", 10, 520)
        drawText("T: use a switch   1: save   2: load", 10, 545)
        drawText("A: edit the world   Escape: quit", 10, 570)
        if getTime() < messageUntil then
            drawTextCenter(message)
        end
    end
end

-- Coins spin, and go into the purse when the player comes close. A collected coin is remembered
-- in a global variable named after its place, so saved games keep it.
coinModel = nil
coinSound = nil

function coinName()
    local x, y, z = getCurrentObjectPosition()
    return "coin" .. x .. "_" .. y .. "_" .. z
end

function lua_load_0()
    coinModel = load3DModelAnimated(90, "objects/coin_frame1.obj", "objects/coin_frame2.obj",
        "objects/coin_frame3.obj", "objects/coin_frame4.obj", "objects/coin_frame5.obj",
        "objects/coin_frame6.obj", "objects/coin_frame7.obj", "objects/coin_frame8.obj")
    coinSound = loadSound("sound/coin.wav")
end

function lua_manage_0()
    local name = coinName()
    setObjectLocalVariable1(getGlobalVar(name))
    if isEditorMode() == 0 and getGlobalVar(name) == 0 and getDistanceToPlayer() < 10 then
        setGlobalVar(name, 1)
        addToGlobalVar("coins", 1)
        playSound(coinSound)
    end
end

function lua_draw_0()
    if getObjectLocalVariable1() == 0 then
        draw3DModel(coinModel)
    end
end

function lua_unload_0()
    unload3DModel(coinModel)
end

-- Platforms glide 60 units along x and back every 6 seconds, carrying the player standing on them.
platformModel = nil

function lua_load_1()
    platformModel = load3DModel("objects/platform.obj")
end

function lua_manage_1()
    local x, y, z = getCurrentObjectPosition()
    if getObjectLocalVariable2() == 0 then
        setObjectLocalVariable1(x)
        setObjectLocalVariable2(1)
    end
    if isEditorMode() == 1 then
        -- Back at its placed spot while the world is edited.
        setCurrentObjectPosition(getObjectLocalVariable1(), y, z)
        return
    end
    local t = getTime() % 6000
    local offset = t / 50
    if t >= 3000 then
        offset = (6000 - t) / 50
    end
    local newX = getObjectLocalVariable1() + offset
    local px, py, pz = getPlayerPosition()
    if px > x - 15 and px < x + 15 and pz > z - 15 and pz < z + 15 and py > y - 3 and py < y + 6 then
        setPlayerPosition(px + newX - x, y + 0.01, pz)
        local f, v, s = getPlayerSpeed()
        if v < 0 then
            setPlayerSpeed(f, 0, s)
        end
    end
    setCurrentObjectPosition(newX, y, z)
end

function lua_draw_1()
    draw3DModel(platformModel)
end

function lua_unload_1()
    unload3DModel(platformModel)
end

-- A switch opens and closes every door; the state is a global variable, so it is saved.
switchModel = nil
switchSound = nil

function lua_load_2()
    switchModel = load3DModel("objects/switch.obj")
    switchSound = loadSound("sound/switch.wav")
end

function lua_manage_2()
    -- T chooses object types in the editor.
    if isEditorMode() == 1 then
        return
    end
    if getDistanceToPlayer() < 15 and getKey("t") == 1 and getTime() - lastSwitchTime > 500 then
        lastSwitchTime = getTime()
        setGlobalVar("doorOpen", 1 - getGlobalVar("doorOpen"))
        playSound(switchSound)
        if getGlobalVar("doorOpen") == 1 then
            say("The door opens")
        else
            say("The door closes")
        end
    end
end

function lua_draw_2()
    draw3DModel(switchModel)
end

function lua_unload_2()
    unload3DModel(switchModel)
end

doorModel = nil

function lua_load_3()
    doorModel = load3DModel("objects/door.obj")
end

function lua_manage_3()
end

function lua_draw_3()
    if getGlobalVar("doorOpen") == 1 then
        move3DPosition(0, 28, 0)
    end
    draw3DModel(doorModel)
end

function lua_unload_3()
    unload3DModel(doorModel)
end
