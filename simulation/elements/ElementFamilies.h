#pragma once
// The family files' registration of their kinds' rules (CElementRules), and
// the per-kind looks that the game logic also calls when the player switches
// an element.
class CCloth;
class CElementContext;
class CElementRules;
class M3DOMNode;

void RegisterLooseParts(CElementRules& rules); // basic parts and balls
void RegisterMechanics(CElementRules& rules);
void RegisterSteam(CElementRules& rules);
void RegisterPower(CElementRules& rules);
void RegisterFire(CElementRules& rules);
void RegisterWind(CElementRules& rules);
void RegisterLight(CElementRules& rules);
void RegisterRopes(CElementRules& rules); // ropes, cutting, nails and magnets
void RegisterGoals(CElementRules& rules);
void RegisterAnimals(CElementRules& rules); // robot, mouse, frog
// The per-tick behaviour of each family (the two passes of a tick).
void RegisterLoosePartSteps(CElementRules& rules);
void RegisterMechanicSteps(CElementRules& rules);
void RegisterSteamSteps(CElementRules& rules);
void RegisterPowerSteps(CElementRules& rules);
void RegisterFireSteps(CElementRules& rules);
void RegisterWindSteps(CElementRules& rules);
void RegisterLightSteps(CElementRules& rules);
void RegisterRopeSteps(CElementRules& rules);
void RegisterGoalSteps(CElementRules& rules);
void RegisterAnimalSteps(CElementRules& rules);

// The robot's wheels drive while it is on; its lamp shows green or red.
void UpdateRobot(CElementContext& context, M3DOMNode* pRobot);
// The zeppelin's propeller turns along its "Direction" tag while it is on.
void UpdateDirectionDrive(CElementContext& context, M3DOMNode* pZeppelin);
// The gravity switch's picture shows the mode (0 earth, 1 moon, 2 none).
void SetGravitySwitchTexture(CElementContext& context, M3DOMNode* pSwitch, int nMode);
// The pocket lamp's beam and glass glow while it is on.
void UpdatePocketLampLight(CElementContext& context, M3DOMNode* pLamp);
// Releases a launched rocket from the world joint that held it in its
// launcher and lets it fly: its body becomes dynamic with its motion reset.
void LaunchRocketBody(CElementContext& context, M3DOMNode* pRocket);
// The wind flag's cloth (null without one) and its following the flag's tag
// "Flag" wherever the flag is: in a run, carried or placed in the editor.
CCloth* FlagCloth(CElementContext& context, M3DOMNode* pFlag);
void FollowFlagTag(CElementContext& context, M3DOMNode* pFlag);
