#pragma once
// Local placement of a scene object; world placement is derived through the parents. Every write of the
// local placement goes through a setter, which notes the change in the engine's TransformChanges.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rh {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    // Writing the value it already has changes nothing and notes nothing.
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);

    GameObject& gameObject() const { return owner_; }
    Transform* parent() const;

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorld() const;
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 lossyScale() const;
    // Euler angles in degrees (applied Z, then X, then Y, as a character game expects of yaw and pitch).
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 forward() const;  // +Z
    glm::vec3 right() const;    // +X
    glm::vec3 up() const;       // +Y
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    void Rotate(const glm::vec3& eulerDegrees);  // about the local axes
    void Translate(const glm::vec3& world);

    // Reparents; by default the world placement stays as it was. nullptr detaches to the top level.
    void SetParent(Transform* parent, bool worldPositionStays = true);

private:
    void Changed();
    GameObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
};

glm::quat QuatFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuat(const glm::quat& q);

}  // namespace rh
