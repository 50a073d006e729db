#pragma once
// Parte comum dos modelos de tabelas de grupos só com ID e DESCR (grupos de
// produtos, grupos de despesas): gravação (1 inclui, 2 renomeia, 3 exclui de
// verdade), carga, repetição de descrição, uso por outra tabela e lista. O
// grupo 1 (o padrão) e os grupos em uso não são excluídos.
#include <QString>

class QStandardItemModel;

// Nomes e textos de uma tabela de grupos (constantes do programa).
struct TTextosGrupo {
    QString Classe;       // classe do modelo, para o local das mensagens
    QString Tabela;       // tabela dos grupos
    QString TabelaUso;    // tabela que aponta para o grupo por ID_GRUPO
    QString MsgEmUso;     // aviso de grupo em uso
    QString ErroSalvar;
    QString ErroCarregar;
    QString ErroEmUso;
    QString ErroListar;
};

class TModeloGrupoDescricao {
public:
    explicit TModeloGrupoDescricao(const TTextosGrupo& textos) : m_t(textos) {}

    // temGrupo false: aviso de grupo não informado.
    bool Salvar(int modo, bool temGrupo, int idGrupo, const QString& descr, int& id);
    // false quando não há linha com o ID.
    bool Carrega(int id, int& idLido, QString& descr);
    bool ExisteDescricao(int modo, int id, const QString& descr);
    bool EmUso(int id);
    int Quantidade();
    void Lista(QStandardItemModel& dados);

private:
    TTextosGrupo m_t;
};
