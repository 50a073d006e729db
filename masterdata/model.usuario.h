#pragma once
// Modelo de usuários: login, último acesso, listas, gravação com auditoria e
// conferência de VERSAO, e a regra de que o usuário principal (ID 1, o
// GERENTE) não pode ser desativado.
//
//   NovoUsuarioModel()->DefinirOperacao(2).DefinirUsuario(u).salvar(id);
//
// Operações: 1 inserir, 2 alterar, 3 desativar, 4 restaurar.
//
// Senhas: o banco guarda só o resumo salgado (PBKDF2, ver QuorPermissoes.h).
// O objeto do usuário leva a senha digitada; o modelo a confere no login e a
// transforma em resumo ao salvar. Na alteração, senha vazia quer dizer
// "senha sem mudança". Uma senha ainda guardada na forma codificada antiga é
// aceita uma vez e trocada pelo resumo nesse login; o GERENTE com a senha
// padrão da instalação precisa definir uma senha nova (PrecisaTrocarSenha).
#include "data/QuorConfigPapel.h"
#include "data/QuorListas.h"
#include "masterdata/dbo.usuario.h"

#include <QDateTime>
#include <QString>
#include <memory>

class QStandardItemModel;

class IUsuarioModel {
public:
    virtual ~IUsuarioModel() = default;

    // Último acesso do usuário logado (nome das configurações).
    virtual QDateTime GetUltimoAcesso() = 0;
    virtual void SetUltimoAcesso(const QDateTime& momento) = 0;
    // Confere nome e senha do objeto entre os usuários ativos; no acerto o
    // objeto recebe o ID do usuário.
    virtual bool login() = 0;
    virtual bool salvar(int& id) = 0;
    virtual bool salvar() = 0;
    // Todos os usuários, ativos ou não.
    virtual int TotalRegistros() = 0;
    // Outro usuário já tem o NOME do objeto.
    virtual bool ExisteValor() = 0;
    // Objeto novo com a linha do ID (sem linha: ID 0, textos vazios, ATIVO
    // false, VERSAO 0).
    virtual void find(int id, std::shared_ptr<IUsuario>& usuario) = 0;
    virtual IUsuarioModel& DefinirOperacao(int operacao) = 0;
    virtual IUsuarioModel& DefinirUsuario(std::shared_ptr<IUsuario> usuario) = 0;
    // Acrescenta ao combo os usuários ativos (texto NOME, valor ID) e
    // seleciona o primeiro.
    virtual TListaCombo listaUsuarios() = 0;
    // Enche o conjunto de dados (campos ID e NOME) com os usuários ativos (ou
    // os inativos, pelo ATIVO do objeto) por nome. A senha não vai para a lista.
    virtual void get(QStandardItemModel& dados) = 0;

    // Depois de um login certo: o usuário entrou com a senha padrão da
    // instalação e precisa definir uma nova antes de continuar.
    virtual bool PrecisaTrocarSenha() const = 0;
};

class TUsuarioModel final : public IUsuarioModel {
public:
    TUsuarioModel() = default;
    // Um teste passa o seu falso de cada papel; o que vier vazio é o Config global.
    explicit TUsuarioModel(std::shared_ptr<IConfigSessao> sessao) : Config(std::move(sessao)) {}

    QDateTime GetUltimoAcesso() override;
    void SetUltimoAcesso(const QDateTime& momento) override;
    bool login() override;
    bool salvar(int& id) override;
    bool salvar() override;
    int TotalRegistros() override;
    bool ExisteValor() override;
    void find(int id, std::shared_ptr<IUsuario>& usuario) override;
    IUsuarioModel& DefinirOperacao(int operacao) override;
    IUsuarioModel& DefinirUsuario(std::shared_ptr<IUsuario> usuario) override;
    TListaCombo listaUsuarios() override;
    void get(QStandardItemModel& dados) override;
    bool PrecisaTrocarSenha() const override { return FTrocarSenha; }

private:
    int FOperacao = 0;
    std::shared_ptr<IUsuario> FUsuario;
    bool FTrocarSenha = false;
    // Configurações que a classe lê (usuário e terminal); encobre o Config global.
    TConfigPapeis<IConfigSessao> Config;
};

std::shared_ptr<IUsuarioModel> NovoUsuarioModel();

// Registro guardado da senha digitada (resumo salgado PBKDF2).
QString ResumoSenhaUsuario(const QString& senha);
// A senha digitada confere com o registro guardado (resumo ou, numa linha
// antiga, a forma codificada; a codificada compara sem diferença de caixa,
// como a coluna). Comparação em tempo constante; senha vazia nunca confere.
bool ConfereSenhaUsuario(const QString& senha, const QString& guardada);
// Forma codificada da senha padrão do GERENTE gravada na criação do banco.
inline const QString SenhaPadraoGerenteCodificada = QStringLiteral("5EA");
// Iterações do resumo das senhas dos usuários (os testes podem baixar; 0
// volta ao padrão).
void DefineIteracoesSenhaUsuario(int iteracoes);
