#pragma once
// Permissões dos usuários: cinco direitos por usuário na tabela PERMISSOES.
// Sem linha para um direito vale o padrão da tabela abaixo.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

enum TPermissao : int {
    pmCadastrarUsuarios = 0,
    pmVerAuditoria = 1,
    pmVerBalanco = 2,
    pmDarDesconto = 3,
    pmDarAcrescimo = 4,
};

inline constexpr int QuantidadePermissoes = 5;

// Nomes mostrados aos usuários e gravados na auditoria.
extern const std::array<QString, QuantidadePermissoes> NomePermissao;
// Direito dado a quem não tem linha para ele.
inline constexpr std::array<bool, QuantidadePermissoes> PermissaoPadrao = {false, false, true, true, true};

// Conjunto de direitos: o bit i ligado dá o direito i.
using TPermissoes = uint32_t;
// O conjunto padrão (bits 2, 3 e 4).
TPermissoes PermissoesPadrao();

class IPermissaoModel {
public:
    virtual ~IPermissaoModel() = default;
    // Direitos de um usuário (id <= 0: o padrão, sem consultar o banco).
    // Erro do banco lança EQuor.
    virtual TPermissoes carrega(int idUsuario) = 0;
    // Grava um direito; sem usuário avisa e devolve false. Erro do banco lança EQuor.
    virtual bool salvar(int idUsuario, int permissao, bool ativo) = 0;
};

class TPermissaoModel final : public IPermissaoModel {
public:
    TPermissoes carrega(int idUsuario) override;
    bool salvar(int idUsuario, int permissao, bool ativo) override;
};

std::shared_ptr<IPermissaoModel> NovoPermissaoModel();
