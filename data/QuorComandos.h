#pragma once
// Comandos preparados uma vez por conexão. Quem guarda um TQuorDB por muito
// tempo (a tela do caixa, que lê um código atrás do outro) cria sobre ele um
// TComandosPreparados: cada texto SQL passa a ter a sua consulta, preparada no
// primeiro uso e reaproveitada até o fim (o preparo vale entre transações).
// Os modelos pedem o comando com ComandoSQL: numa conexão assim recebem a
// consulta guardada; numa conexão comum, a consulta padrão com o SQL posto,
// como sempre.
#include <QString>

#include <memory>
#include <vector>

class TQuorDB;
class TQuorQuery;

class TComandosPreparados {
public:
    // O objeto não pode viver mais que o banco.
    explicit TComandosPreparados(TQuorDB& db);
    ~TComandosPreparados();
    TComandosPreparados(const TComandosPreparados&) = delete;
    TComandosPreparados& operator=(const TComandosPreparados&) = delete;

    // A consulta do SQL (fechada); criada no primeiro pedido.
    TQuorQuery& Comando(const QString& sql);
    int Quantidade() const { return int(m_comandos.size()); }

private:
    struct TComando;
    TQuorDB& m_db;
    std::vector<std::unique_ptr<TComando>> m_comandos;
};

// A consulta do SQL na conexão: a preparada, quando a conexão tem comandos
// guardados; senão `padrao` (uma consulta do próprio db) com o SQL posto.
// Em ambos os casos fechada e pronta para receber os parâmetros.
TQuorQuery& ComandoSQL(TQuorDB& db, const QString& sql, TQuorQuery& padrao);
